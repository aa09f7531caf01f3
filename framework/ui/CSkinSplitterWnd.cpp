/*
 * Draws the bars and pane borders of a Qt splitter in the chosen style. Qt asks createHandle for
 * each bar, and the handle's paint event passes the work back to OnDrawSplitter, so styles,
 * colours and bitmaps live in the splitter alone. Borders are painted twice, by the splitter and
 * by each handle, because they overlap both. Drawing uses the splitter's coordinates throughout.
 */
#include "framework/ui/CSkinSplitterWnd.h"

#include "framework/ui/DrawUtils.h"

#include <QPaintEvent>
#include <QPainter>
#include <QSplitterHandle>

namespace {

// Each bar of the splitter draws itself through the splitter, in the splitter's coordinates.
class CSkinSplitterHandle : public QSplitterHandle
{
public:
    CSkinSplitterHandle(Qt::Orientation orientation, CSkinSplitterWnd* parent)
        : QSplitterHandle(orientation, parent), m_owner(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        // Moves the origin to the splitter's: for a bar at x = 200, splitter position 200 lands on
        // the handle's own 0. geometry() can then be passed on unchanged.
        painter.translate(-pos());
        m_owner->OnDrawSplitter(&painter, CSkinSplitterWnd::splitBar, geometry());
        // The borders of the panes on either side reach one pixel into the bar.
        m_owner->DrawBorders(painter);
    }

private:
    CSkinSplitterWnd* m_owner;
};

void Draw3dRect(QPainter& painter, const QRect& rect, const QColor& topLeft, const QColor& bottomRight)
{
    const int l = rect.left();
    const int t = rect.top();
    const int r = rect.right();
    const int b = rect.bottom();
    // The top and left lines stop one pixel short, leaving the top-right and bottom-left corners
    // to the second colour.
    painter.fillRect(QRect(l, t, rect.width() - 1, 1), topLeft);
    painter.fillRect(QRect(l, t, 1, rect.height() - 1), topLeft);
    painter.fillRect(QRect(r, t, 1, rect.height()), bottomRight);
    painter.fillRect(QRect(l, b, rect.width(), 1), bottomRight);
}

} // namespace

CSkinSplitterWnd::CSkinSplitterWnd(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent), m_barColor(palette().color(QPalette::Dark))
{
    setHandleWidth(kBarWidth);
    setChildrenCollapsible(false);
    // Borders lie one pixel outside the panes, so this margin gives those along the outer edge
    // room to show.
    setContentsMargins(1, 1, 1, 1);
}

void CSkinSplitterWnd::SetBarStyle(int style)
{
    m_barStyle = style;
    update();
    // The bars are child widgets with their own paint events, so each is asked to repaint as well.
    for (int i = 0; i < count(); ++i)
        handle(i)->update();
}

// A later SetBarStyle call, even with the same style, brings the new bitmaps to the screen.
void CSkinSplitterWnd::SetBarBitmaps(const QPixmap& verticalBar, const QPixmap& horizontalBar)
{
    m_verticalBar = verticalBar;
    m_horizontalBar = horizontalBar;
}

void CSkinSplitterWnd::SetBarColor(std::uint32_t colorRef)
{
    m_barColor = ColorFromRef(colorRef);
}

void CSkinSplitterWnd::SetGripBitmap(const QPixmap& grip)
{
    m_grip = grip;
}

QSplitterHandle* CSkinSplitterWnd::createHandle()
{
    return new CSkinSplitterHandle(orientation(), this);
}

void CSkinSplitterWnd::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    DrawBorders(painter);
}

void CSkinSplitterWnd::DrawBorders(QPainter& painter)
{
    for (int i = 0; i < count(); ++i) {
        const QWidget* pane = widget(i);
        // The ring is grown by one pixel on each side to surround the pane without covering it;
        // hidden panes get none.
        if (pane != nullptr && pane->isVisible())
            OnDrawSplitter(&painter, splitBorder, pane->geometry().adjusted(-1, -1, 1, 1));
    }
}

void CSkinSplitterWnd::OnDrawSplitter(QPainter* painter, SplitType kind, const QRect& rect)
{
    // Tested before the style, so a repaint request works even for a style that draws nothing.
    if (painter == nullptr) {
        update(rect);
        return;
    }
    if (m_barStyle < 0 || m_barStyle > 4)
        return;
    // Styles 2 and 3 fall to the default and have no border.
    if (kind == splitBorder) {
        switch (m_barStyle) {
        case 0:
            Draw3dRect(*painter, rect, palette().color(QPalette::Dark), palette().color(QPalette::Light));
            break;
        case 1:
            Draw3dRect(*painter, rect, palette().color(QPalette::Disabled, QPalette::WindowText),
                       palette().color(QPalette::Light));
            break;
        case 4:
            Draw3dRect(*painter, rect, m_barColor, m_barColor);
            break;
        default:
            break;
        }
        return;
    }
    if (kind == splitBar)
        DrawBar(*painter, rect);
}

// The button face goes down first and stays visible where a tile is null or transparent. A 5 x 400
// bar takes the vertical bitmap and a 600 x 5 bar the horizontal one; a square bar also takes the
// vertical one.
void CSkinSplitterWnd::DrawBar(QPainter& painter, const QRect& rect)
{
    // The platform's own bar: the button face.
    painter.fillRect(rect, palette().color(QPalette::Button));
    switch (m_barStyle) {
    case 1:
    case 4:
        painter.fillRect(rect, m_barColor);
        break;
    case 2:
    case 3: {
        const QPixmap& tile = rect.width() > rect.height() ? m_horizontalBar : m_verticalBar;
        if (!tile.isNull())
            TileBitmap(painter, rect, &tile, 0);
        if (m_barStyle == 3 && !m_grip.isNull())
            painter.drawPixmap(rect.topLeft(), m_grip);
        break;
    }
    default:
        break;
    }
}
