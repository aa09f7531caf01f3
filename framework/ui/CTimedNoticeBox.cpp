/*
 * Shows the countdown box without blocking and takes it down once, whichever answer comes first,
 * closing the main window along with it.
 */
#include "framework/ui/CTimedNoticeBox.h"

#include "framework/BrowserOpener.h"
#include "framework/CGameApp.h"

CTimedNoticeBox::CTimedNoticeBox(QWidget* mainWindow) : CTimedBoxDialog(mainWindow), m_mainWindow(mainWindow)
{
    setWindowModality(Qt::NonModal);
}

void CTimedNoticeBox::Create()
{
    if (m_seconds <= 0)
        m_seconds = kDefaultSeconds;
    OnInitDialog();
    // Centring waits for OnInitDialog, which may have grown the box.
    if (m_mainWindow) {
        const QRect frame = m_mainWindow->frameGeometry();
        move(frame.center() - QPoint(width() / 2, height() / 2));
    }
    show();
}

void CTimedNoticeBox::OnOK()
{
    if (m_destroyed)
        return;
    KillCountdown();
    if (!m_link.empty()) {
        CGameApp* app = GetGameApp();
        const std::string address = m_signFlag && app ? app->AppendSignedQuery(m_link, 1) : m_link;
        OpenWebAddress(address);
    }
    DestroyWindow();
}

void CTimedNoticeBox::OnCancel()
{
    if (m_destroyed)
        return;
    KillCountdown();
    DestroyWindow();
}

void CTimedNoticeBox::DestroyWindow()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    hide();
    // Queued, so the close runs from the event loop, not inside this handler; the QPointer is null
    // if the window is already gone.
    if (m_mainWindow)
        QMetaObject::invokeMethod(m_mainWindow.data(), "close", Qt::QueuedConnection);
    deleteLater();
}
