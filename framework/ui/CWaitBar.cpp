/*
 * Draws six colour bands that fade away from a peak and rotates them on a timer, so that a light
 * seems to move. SetColors works out the bands with the peak in its home position; each tick then
 * shifts the stored colours themselves, and painting just reads them. Setting colours again
 * therefore puts the peak back where it began.
 */
#include "framework/ui/CWaitBar.h"

#include "framework/ui/DrawUtils.h"

#include <QPainter>

#include <algorithm>

namespace {

int Channel(std::uint32_t color, int c) { return static_cast<int>((color >> (8 * c)) & 0xFF); }

std::uint32_t WithChannel(std::uint32_t color, int c, int value)
{
    const std::uint32_t mask = 0xFFu << (8 * c);
    return (color & ~mask) | (static_cast<std::uint32_t>(value & 0xFF) << (8 * c));
}

}  // namespace

CWaitBar::CWaitBar(QWidget* parent) : QWidget(parent)
{
    connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(TIMER_ROTATE); });
    SetColors(0, 0xFFFFFF);
}

void CWaitBar::SetColors(std::uint32_t foreground, std::uint32_t background)
{
    m_foreground = foreground;
    m_background = background;
    m_bands[kPeak] = foreground;
    // For a black foreground on white each step is (0 - 255) / 3 = -85, so the bands from 0 to 5
    // get the channel values 255, 170, 85, 0, 85, 170.
    for (int c = 0; c < 3; ++c)
        m_steps[static_cast<std::size_t>(c)] = (Channel(foreground, c) - Channel(background, c)) / 3;
    // Each band one step from its neighbour towards the peak, kept from passing the background.
    const auto stepFrom = [this](int from, int to) {
        std::uint32_t color = 0;
        for (int c = 0; c < 3; ++c) {
            const int step = m_steps[static_cast<std::size_t>(c)];
            const int bg = Channel(m_background, c);
            int value = Channel(m_bands[static_cast<std::size_t>(from)], c) - step;
            if (step >= 0 && value < bg)
                value = bg;
            if (step < 0 && value > bg)
                value = bg;
            color = WithChannel(color, c, value);
        }
        m_bands[static_cast<std::size_t>(to)] = color;
    };
    // Both loops work outwards from the peak, because each band is derived from the neighbour
    // already computed.
    for (int band = kPeak - 1; band >= 0; --band)
        stepFrom(band + 1, band);
    for (int band = kPeak + 1; band < kBands; ++band)
        stepFrom(band - 1, band);
    update();
}

void CWaitBar::Start(int periodMs)
{
    m_timer.stop();
    m_timer.start(periodMs);
}

void CWaitBar::Stop() { m_timer.stop(); }

void CWaitBar::OnTimer(int id)
{
    if (id != TIMER_ROTATE)
        return;
    if (m_direction == 1)
        std::rotate(m_bands.rbegin(), m_bands.rbegin() + 1, m_bands.rend()); // the last band's colour to band 0
    else
        std::rotate(m_bands.begin(), m_bands.begin() + 1, m_bands.end());
    Draw();
}

// repaint draws immediately, where update would wait for the event loop.
void CWaitBar::Draw() { repaint(); }

void CWaitBar::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QRect area = rect();
    painter.fillRect(area, ColorFromRef(m_background));
    const int length = m_layout == 1 ? area.width() : area.height();
    // The division drops the remainder and the last band takes it up: at 200 pixels five bands get
    // 33 each and the last runs from 165 to 200.
    const int piece = length / kBands;
    for (int band = 0; band < kBands; ++band) {
        const int from = band * piece;
        const int to = band == kBands - 1 ? length : from + piece;
        const QRect r = m_layout == 1 ? QRect(from, 0, to - from, area.height()) : QRect(0, from, area.width(), to - from);
        painter.fillRect(r, ColorFromRef(m_bands[static_cast<std::size_t>(band)]));
    }
}
