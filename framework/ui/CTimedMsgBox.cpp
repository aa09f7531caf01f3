/*
 * Ends the countdown box with a dialog result: either answer stops the timer, then closes through
 * done, whose value DoModal's exec returns.
 */
#include "framework/ui/CTimedMsgBox.h"

#include "platform/Dialogs.h"

CTimedMsgBox::CTimedMsgBox(QWidget* owner) : CTimedBoxDialog(owner)
{
    setWindowModality(Qt::ApplicationModal);
}

int CTimedMsgBox::DoModal()
{
    OnInitDialog();
    return exec();
}

void CTimedMsgBox::Start()
{
    OnInitDialog();
    open();
}

void CTimedMsgBox::OnOK()
{
    KillCountdown();
    done(IDOK);
}

void CTimedMsgBox::OnCancel()
{
    KillCountdown();
    done(IDCANCEL);
}
