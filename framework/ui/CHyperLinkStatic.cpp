/*
 * Keeps the link's look in the label's own font, palette, cursor and tooltip, so QLabel still does
 * the drawing. Colour and visited changes, and real hover changes, end in UpdateColor, which asks
 * CurrentColor for the colour and writes it to the palette. The constructor runs the set-up once
 * with fit to text still off, so a caller who wants fitting turns it on and then calls
 * FitLinkToText or PreSubclassWindow again.
 */
#include "framework/ui/CHyperLinkStatic.h"

#include "framework/ui/DrawUtils.h"

#include <QEnterEvent>
#include <QFontMetrics>

CHyperLinkStatic::CHyperLinkStatic(const QString& text, QWidget* parent)
    : QLabel(text, parent), m_hoverColor(palette().color(QPalette::Highlight))
{
    PreSubclassWindow();
}

void CHyperLinkStatic::PreSubclassWindow()
{
    // Only an empty target is filled, so a target set earlier survives a repeated call.
    if (m_target.isEmpty())
        m_target = text();
    QFont linkFont = font();
    linkFont.setUnderline(m_underline);
    setFont(linkFont);
    FitLinkToText();
    setCursor(Qt::PointingHandCursor);
    setToolTip(m_target);
    UpdateColor();
}

void CHyperLinkStatic::FitLinkToText()
{
    if (!m_fitToText)
        return;
    const QFontMetrics metrics(font());
    const int w = metrics.horizontalAdvance(text());
    const int h = metrics.height();
    QRect r = geometry();
    const Qt::Alignment align = alignment();
    // Moving the top leaves the bottom edge in place; the height set next then gives the final
    // size.
    if (align & Qt::AlignVCenter)
        r.setTop(r.top() + (r.height() - h) / 2);
    r.setHeight(h);
    // With left 10, width 100 and text 40 wide, centring gives left 40. Right alignment gives 109
    // + 1 - 40 = 70, because QRect's right() is left + width - 1.
    if (align & Qt::AlignHCenter)
        r.setLeft(r.left() + (r.width() - w) / 2);
    else if (align & Qt::AlignRight)
        r.setLeft(r.right() + 1 - w);
    r.setWidth(w);
    setGeometry(r);
}

void CHyperLinkStatic::SetLinkColors(std::uint32_t link, std::uint32_t visited, std::uint32_t hover)
{
    m_linkColor = ColorFromRef(link);
    m_visitedColor = ColorFromRef(visited);
    m_hoverColor = ColorFromRef(hover);
    UpdateColor();
}

void CHyperLinkStatic::SetVisited(bool visited)
{
    m_visited = visited;
    UpdateColor();
}

void CHyperLinkStatic::SetUnderline(bool underline)
{
    m_underline = underline;
    QFont linkFont = font();
    linkFont.setUnderline(underline);
    setFont(linkFont);
}

void CHyperLinkStatic::SetLinkTarget(const QString& target)
{
    m_target = target;
    setToolTip(target);
}

QColor CHyperLinkStatic::CurrentColor() const
{
    // Hovering wins over visited.
    if (m_hovering)
        return m_hoverColor;
    return m_visited ? m_visitedColor : m_linkColor;
}

void CHyperLinkStatic::enterEvent(QEnterEvent* event)
{
    QLabel::enterEvent(event);
    SetHovering(true);
}

void CHyperLinkStatic::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    SetHovering(false);
}

void CHyperLinkStatic::hideEvent(QHideEvent* event)
{
    QLabel::hideEvent(event);
    SetHovering(false);
}

void CHyperLinkStatic::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        SetHovering(false);
}

void CHyperLinkStatic::SetHovering(bool hovering)
{
    // Hiding or disabling after the mouse has left stops here, without another repaint.
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    UpdateColor();
    repaint();
}

void CHyperLinkStatic::UpdateColor()
{
    QPalette colours = palette();
    // Setting the role without a colour group covers all groups, so a disabled link keeps the same
    // colour.
    colours.setColor(QPalette::WindowText, CurrentColor());
    setPalette(colours);
}
