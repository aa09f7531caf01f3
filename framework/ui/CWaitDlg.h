// CWaitDlg: the wait window, a small frameless box in the middle of the screen with a text and an animated bar
// that says what the client is waiting for (connecting, opening a page, a reason before it ends). It takes no
// input: Enter, Esc and clicks pass it by. Since the UI thread really blocks in an awaited request, the window
// paints itself just before such a wait (PaintBeforeBlocking, called through the busy cursor) and then stays as
// painted until the wait ends.
//
// It is the WaitTextSink of the application (framework/WaitText.h): texts may come from any thread and are
// brought to the UI thread. A text shown for some seconds hides itself by timer 100; a text shown without
// seconds stays until it is hidden (or an earlier auto-hide time runs out).
//
// Skin: OnSkinReload reads the background picture (key "CommDlgBK" of "BitmapResource", a file inside the skin
// folder: an absolute name or one with ".." reads as none) and the bar colours ("WaitBarfg", "WaitBarbg" of "CommColors") from a skin.ini; without a skin the
// window is painted in the button face colour with the default green bar. SetBackground is the hook for a skin
// manager that has the picture already.
#pragma once

#include "framework/WaitText.h"

#include <QEvent>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <string>

class CWaitBar;
class QLabel;

class CWaitDlg : public QWidget, public WaitTextSink
{
    Q_OBJECT

public:
    static constexpr int TIMER_AUTOHIDE = 100;
    static constexpr std::uint32_t kDefaultBarForeground = 46 + 70 * 256 + 26 * 65536;
    static constexpr std::uint32_t kDefaultBarBackground = 115 + 148 * 256 + 66 * 65536;

    CWaitDlg();
    ~CWaitDlg() override;

    // Centres the window (hidden) on the screen and reads the skin. The client makes one wait window at start-up
    // and installs it with SetWaitTextSink.
    void OnInitDialog(const std::string& skinIniPath);

    // Shows the text; with seconds above 0 the window hides itself after that many seconds. UI thread.
    void ShowText(const std::string& text, int seconds);
    // The auto-hide tick; other ids are ignored.
    void OnTimer(int id);
    // Reads background and bar colours from a skin.ini file (an empty path: the defaults).
    void OnSkinReload(const std::string& skinIniPath);
    // Replaces the background picture (a null image: the button face colour).
    void SetBackground(const QImage& picture);

    // WaitTextSink: from any thread.
    void ShowWaitText(const std::string& text, int seconds) override;
    void HideWaitText() override;
    void PaintBeforeBlocking() override;

    int GetAutoHideTimerId() const { return m_timerId; }
    const std::string& GetSkinIniPath() const { return m_skinIniPath; }
    QLabel* TextStatic() const { return m_text; }
    CWaitBar* Bar() const { return m_bar; }
    const QImage& Background() const { return m_background; }

    // Makes the auto-hide count milliseconds in place of seconds (tests); false restores seconds.
    static void SetFastAutoHideForTests(bool fast);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QLabel* m_text;
    CWaitBar* m_bar;
    QImage m_background;
    std::string m_skinIniPath;
    QTimer m_autoHide;
    int m_timerId = 0;
};
