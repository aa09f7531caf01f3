// QnbeApp: the application object of the client. It holds the connection to the game server, the router of its
// notifications and the skin manager of the run, and tells the wait window when the skin is loaded.
#pragma once

#include "framework/CGameApp.h"
#include "framework/CGameConnection.h"
#include "framework/CGameNotify.h"
#include "framework/ui/CGameSkinManager.h"

class CWaitDlg;

class QnbeApp : public CGameApp
{
public:
    static constexpr int kDefaultPort = 31310;
    static constexpr int kVersionMajor = 6;
    static constexpr int kVersionMinor = 1;

    QnbeApp();
    ~QnbeApp() override;
    QnbeApp(const QnbeApp&) = delete;
    QnbeApp& operator=(const QnbeApp&) = delete;

    // The wait window that shows the skin's background (not owned; may be null).
    void SetWaitWindow(CWaitDlg* wait) { m_wait = wait; }

    CGameConnection* GetConnection() override { return &m_connection; }
    CGameSkinManager* GetSkinManager() override { return &m_skins; }
    CGameNotify* GetNotify() override { return &m_notify; }
    void LoadSkin() override;
    void UnloadSkin() override;

private:
    CGameConnection m_connection;
    CGameNotify m_notify;
    CGameSkinManager m_skins;
    CWaitDlg* m_wait = nullptr;
};
