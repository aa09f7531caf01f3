// The main frame's splitter: narrow bars (5 pixels) drawn in one of five styles, among them skin bitmaps tiled
// along the bars. The frame selects style 2 with the skin's "SplitterVerBK" and "SplitterHorBK" after creating
// its panes and after every skin switch.
//
// Styles: 0 the platform's bars and a 3-D border (shadow, highlight) around each pane; 1 bars filled with the bar
// colour and a border of grey text and highlight; 2 bars tiled with the bitmap of their orientation, no borders;
// 3 as 2 with the grip bitmap at each bar's top left; 4 bars and borders in the bar colour. Any other style draws
// nothing. Tiles are anchored at multiples of the bitmap's size in the splitter's coordinates, so the pattern
// runs on seamlessly from one bar to a neighbouring one. A bar wider than tall takes the horizontal-bar bitmap.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QSplitter>

#include <cstdint>

class CSkinSplitterWnd : public QSplitter
{
    Q_OBJECT

public:
    // What OnDrawSplitter draws.
    enum SplitType { splitBox, splitBar, splitIntersection, splitBorder };

    static constexpr int kBarWidth = 5;

    explicit CSkinSplitterWnd(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Stores the style (no range check; see the class comment) and repaints.
    void SetBarStyle(int style);
    int GetBarStyle() const { return m_barStyle; }
    // Stores the bitmaps of bars between columns (vertical) and between rows (horizontal); no repaint. The
    // bitmaps are the skin library's; a null pixmap draws nothing.
    void SetBarBitmaps(const QPixmap& verticalBar, const QPixmap& horizontalBar);
    // The colour of styles 1 and 4 (COLORREF); the palette's shadow colour until set.
    void SetBarColor(std::uint32_t colorRef);
    // The grip of style 3, drawn once at its own size.
    void SetGripBitmap(const QPixmap& grip);

    // Draws one bar or pane border; `rect` is in the splitter's coordinates and so is the painter. A null painter
    // asks for the rectangle to be repainted.
    virtual void OnDrawSplitter(QPainter* painter, SplitType kind, const QRect& rect);
    // Draws the border of every visible pane (styles 0, 1 and 4), in the splitter's coordinates.
    void DrawBorders(QPainter& painter);

protected:
    QSplitterHandle* createHandle() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void DrawBar(QPainter& painter, const QRect& rect);

    int m_barStyle = 0;
    QColor m_barColor;
    QPixmap m_verticalBar;
    QPixmap m_horizontalBar;
    QPixmap m_grip;
};
