// CTimedBoxDialog: what the two countdown boxes share, the modal CTimedMsgBox and the modeless CTimedNoticeBox.
// Both are laid out as one dialog template (179 x 63 dialog units): the text (control 1010) beside an icon
// (1012), the seconds left (1011) at the bottom right, and OK and Cancel. Once a second the count goes down; at 0
// the box presses Cancel when Cancel is enabled, else OK. The style (a message-box style) picks the icon and
// whether Cancel can be pressed at all: for the information, error and warning styles it cannot (the button is
// disabled, the title bar has no close button, Esc does nothing). Enter and Space press OK wherever the focus is.
// The box grows to show a long text, by extra sizes the caller gives, and can centre a lone OK button.
//
// The countdown runs on a QTimer whose period tests shorten (SetCountdownPeriodForTests); OnTimer is the tick.
// Texts are GBK.
#pragma once

#include <QDialog>
#include <QTimer>

#include <cstdint>
#include <string>

class QLabel;
class QPushButton;

class CTimedBoxDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int TIMER_COUNTDOWN = 1;
    static constexpr int kDefaultSeconds = 10;

    // What the caller sets before the box starts.
    std::string m_okCaption;     // empty keeps "确定"
    std::string m_cancelCaption; // empty keeps "取消"
    std::string m_text;
    bool m_focusOk = false;
    bool m_singleButton = false;
    int m_extraHeight = 0; // pixels
    int m_extraWidth = 0;  // pixels
    int m_seconds = kDefaultSeconds;
    std::uint32_t m_textColor = 0; // COLORREF, 0 = black
    unsigned m_style = 0;

    // The countdown tick of timer `id`; other ids are ignored.
    void OnTimer(int id);
    // The buttons' actions.
    Q_INVOKABLE virtual void OnOK() = 0;
    Q_INVOKABLE virtual void OnCancel() = 0;

    // Id of the running countdown timer (TIMER_COUNTDOWN), 0 once it was stopped.
    int GetCountdownTimerId() const { return m_timerId; }
    bool IsCancelEnabled() const;

    // The template's controls, for the layout and for tests.
    QLabel* TextStatic() const { return m_textStatic; }
    QLabel* CountdownStatic() const { return m_countdown; }
    QLabel* IconStatic() const { return m_icon; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

    // The countdown's period in milliseconds (1000); 0 restores it.
    static void SetCountdownPeriodForTests(int ms);

protected:
    explicit CTimedBoxDialog(QWidget* owner);

    // Applies the fields: caption, icon and Cancel state, texts, the countdown, the layout, the focus, the sound.
    void OnInitDialog();
    void KillCountdown();

    void DisableCancel();
    void FitTextHeight();
    void ApplyExtraHeight();
    void ApplyExtraWidth();
    void LayoutSingleButton();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void accept() override;

private:
    QLabel* m_textStatic;
    QLabel* m_countdown;
    QLabel* m_icon;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QTimer m_timer;
    int m_timerId = 0;
};
