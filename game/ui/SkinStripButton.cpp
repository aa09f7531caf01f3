#include "game/ui/SkinStripButton.h"

#include <QPainter>

SkinStripButton::SkinStripButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void SkinStripButton::SetStrip(const QImage& strip)
{
    m_strip = strip.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    update();
}

int SkinStripButton::CurrentCell() const
{
    if (!isEnabled())
        return 3;
    if (isDown())
        return 2;
    return m_hover ? 1 : 0;
}

void SkinStripButton::paintEvent(QPaintEvent* /*event*/)
{
    if (m_strip.isNull())
        return;
    const int cellWidth = m_strip.width() / 4;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform,
                    cellWidth != width() || m_strip.height() != height() || devicePixelRatio() != 1);
    p.drawImage(rect(), m_strip, QRect(CurrentCell() * cellWidth, 0, cellWidth, m_strip.height()));
}

void SkinStripButton::enterEvent(QEnterEvent* event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SkinStripButton::leaveEvent(QEvent* event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}
