// The countdown boxes as the application shows them: a modal question that returns its answer, and modeless
// notices (optionally with a link) that end the client when they go away. The owner is the main window. A test's
// dialog implementation (platform/Dialogs.h) may answer any of them in place of the user; the box is then not
// shown, and a notice still does what its answer does. Texts are GBK.
#pragma once

#include "framework/AppUiLink.h"

#include <string>

class QWidget;

// The modal box: IDOK or IDCANCEL; the seconds that were left go back into *seconds. Seconds of 0 or fewer count
// from 10. The alternate flag gives OK the focus (there is no other template).
int ShowTimedMsgBox(QWidget* owner, const std::string& text, const std::string& okCaption,
                    const std::string& cancelCaption, int* seconds, unsigned style, int extraHeight, int extraWidth,
                    int singleButton, int alternate = 0);

// The modeless notice; returns at once.
void ShowTimedNotice(QWidget* owner, const std::string& text, const std::string& okCaption,
                     const std::string& cancelCaption, const int* seconds, unsigned style, int extraHeight, int extraWidth,
                     int singleButton, int focusOk);

// The modeless notice whose OK opens `link` (with the user's sign when `signFlag` is set).
void ShowTimedNoticeLink(QWidget* owner, const std::string& text, const std::string& okCaption,
                         const std::string& cancelCaption, const std::string& link, int signFlag, const int* seconds,
                         unsigned style, int extraHeight, int extraWidth, int singleButton, int focusOk);

// The same from the application's description of a box (a notice has a link when box.link is not empty).
int ShowTimedMsgBox(QWidget* owner, TimedBox& box);
void ShowTimedNotice(QWidget* owner, const TimedBox& box);
