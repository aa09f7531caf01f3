// CTimedNoticeBox: the modeless countdown notice. It is shown and forgotten: it lives on the heap, goes away by
// itself when a button is pressed (or the countdown presses one), and then closes the main window, so every
// notice ends the client. Its OK button first opens its link, when it has one: with the user's sign appended when
// asked (only for the platform's own sites) and only when it is an http or https address.
#pragma once

#include "framework/ui/CTimedBoxDialog.h"

#include <QPointer>

class CTimedNoticeBox : public CTimedBoxDialog
{
    Q_OBJECT

public:
    // The main window is the owner; it receives a close when the notice goes away.
    explicit CTimedNoticeBox(QWidget* mainWindow);

    std::string m_link;
    bool m_signFlag = false;

    // Shows the notice, centred on the main window, and returns at once. Seconds of 0 or fewer count from 10.
    void Create();

    void OnOK() override;
    void OnCancel() override;

private:
    // Hides the notice, tells the main window to close and deletes the notice (once).
    void DestroyWindow();

    QPointer<QWidget> m_mainWindow;
    bool m_destroyed = false;
};
