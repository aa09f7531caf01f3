#include "framework/ui/TimedBoxes.h"

#include "framework/CGameApp.h"
#include "framework/ui/CTimedMsgBox.h"
#include "framework/ui/CTimedNoticeBox.h"
#include "platform/Dialogs.h"

#include <QMetaObject>

namespace {

std::string Caption()
{
    const CGameApp* app = GetGameApp();
    return app ? app->GetWindowTitle() : std::string();
}

void SetFields(CTimedBoxDialog& box, const std::string& text, const std::string& okCaption,
               const std::string& cancelCaption, int seconds, unsigned style, int extraHeight, int extraWidth,
               int singleButton, bool focusOk)
{
    box.m_text = text;
    box.m_okCaption = okCaption;
    box.m_cancelCaption = cancelCaption;
    box.m_seconds = seconds;
    box.m_style = style;
    box.m_extraHeight = extraHeight;
    box.m_extraWidth = extraWidth;
    box.m_singleButton = singleButton != 0;
    box.m_focusOk = focusOk;
    box.m_textColor = 0;
}

}  // namespace

int ShowTimedMsgBox(QWidget* owner, const std::string& text, const std::string& okCaption,
                    const std::string& cancelCaption, int* seconds, unsigned style, int extraHeight, int extraWidth,
                    int singleButton, int alternate)
{
    int start = seconds ? *seconds : CTimedBoxDialog::kDefaultSeconds;
    // A box that could never count down to 0 would never answer: it counts from 10 like a notice.
    if (start <= 0)
        start = CTimedBoxDialog::kDefaultSeconds;
    int left = start;
    if (const int answer = AnswerTimedBox(owner, text, Caption(), style, left)) {
        if (seconds)
            *seconds = left;
        return answer;
    }
    CTimedMsgBox box(owner);
    SetFields(box, text, okCaption, cancelCaption, start, style, extraHeight, extraWidth, singleButton, alternate != 0);
    const int result = box.DoModal();
    if (seconds)
        *seconds = box.m_seconds;
    return result == IDOK ? IDOK : IDCANCEL;
}

void ShowTimedNoticeLink(QWidget* owner, const std::string& text, const std::string& okCaption,
                         const std::string& cancelCaption, const std::string& link, int signFlag, const int* seconds,
                         unsigned style, int extraHeight, int extraWidth, int singleButton, int focusOk)
{
    auto* box = new CTimedNoticeBox(owner);
    SetFields(*box, text, okCaption, cancelCaption, seconds ? *seconds : 0, style, extraHeight, extraWidth,
              singleButton, focusOk != 0);
    box->m_link = link;
    box->m_signFlag = signFlag != 0;
    int left = box->m_seconds > 0 ? box->m_seconds : CTimedBoxDialog::kDefaultSeconds;
    if (const int answer = AnswerTimedBox(owner, text, Caption(), style, left)) {
        // Answered in place of the user: the notice does what its button does, as soon as the caller is back.
        // The box owns itself from here: it deletes itself once answered.
        QMetaObject::invokeMethod(box, answer == IDOK ? "OnOK" : "OnCancel", Qt::QueuedConnection);
        return;
    }
    box->Create();
}

void ShowTimedNotice(QWidget* owner, const std::string& text, const std::string& okCaption,
                     const std::string& cancelCaption, const int* seconds, unsigned style, int extraHeight, int extraWidth,
                     int singleButton, int focusOk)
{
    ShowTimedNoticeLink(owner, text, okCaption, cancelCaption, std::string(), 0, seconds, style, extraHeight,
                        extraWidth, singleButton, focusOk);
}

int ShowTimedMsgBox(QWidget* owner, TimedBox& box)
{
    return ShowTimedMsgBox(owner, box.text, box.okCaption, box.cancelCaption, &box.seconds, box.style,
                           box.extraHeight, box.extraWidth, box.singleButton ? 1 : 0, box.focusOk ? 1 : 0);
}

void ShowTimedNotice(QWidget* owner, const TimedBox& box)
{
    int seconds = box.seconds;
    ShowTimedNoticeLink(owner, box.text, box.okCaption, box.cancelCaption, box.link, box.signLink ? 1 : 0, &seconds,
                        box.style, box.extraHeight, box.extraWidth, box.singleButton ? 1 : 0, box.focusOk ? 1 : 0);
}
