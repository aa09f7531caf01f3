// CWaitBar: the animated bar of the wait window. It shows six bands of colour that fade from the foreground
// colour at the peak band (3) down to the background colour on both sides, in even steps per channel; while the
// window is shown a timer moves the colours one band along every 200 ms, so a light runs across the bar.
// Colours are COLORREF values (red + green * 256 + blue * 65536).
#pragma once

#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>

class CWaitBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kBands = 6;
    static constexpr int kPeak = 3;
    static constexpr int TIMER_ROTATE = 1;

    explicit CWaitBar(QWidget* parent);

    // Keeps both colours and works out the bands: the peak is the foreground, each band beside it one step
    // (a third of the difference, per channel) nearer the background, never beyond it.
    void SetColors(std::uint32_t foreground, std::uint32_t background);
    // Starts (or restarts) the rotation with the period in milliseconds; Stop ends it.
    void Start(int periodMs);
    void Stop();
    bool IsRunning() const { return m_timer.isActive(); }
    // The rotation tick: direction 1 moves every colour one band up (the last to band 0), 0 the other way; then
    // the bar is drawn at once.
    void OnTimer(int id);
    // Draws the bar now.
    void Draw();

    std::uint32_t GetBandColor(int band) const { return m_bands[static_cast<std::size_t>(band)]; }
    std::uint32_t GetForeground() const { return m_foreground; }
    std::uint32_t GetBackground() const { return m_background; }
    int m_layout = 1;    // 1: bands side by side, 0: stacked
    int m_direction = 1; // 1: colours move towards the last band

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<std::uint32_t, kBands> m_bands{};
    std::uint32_t m_foreground = 0;
    std::uint32_t m_background = 0xFFFFFF;
    std::array<int, 3> m_steps{};
    QTimer m_timer;
};
