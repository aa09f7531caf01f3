// QnbeApp: the application object of the client, the game's application with the windows' parts of the run: the
// router of the server's notifications, the game's skin manager (which it tells the wait window about when a skin
// is loaded), the game sounds on the sound player and the table's model that the table pane shows.
#pragma once

#include "framework/CGameNotify.h"
#include "game/CChessApp.h"
#include "game/ChessTableModel.h"
#include "game/ui/CChessSkinManager.h"

class CWaitDlg;

class QnbeApp : public CChessApp
{
public:
    QnbeApp();
    ~QnbeApp() override;
    QnbeApp(const QnbeApp&) = delete;
    QnbeApp& operator=(const QnbeApp&) = delete;

    // The wait window that shows the skin's background (not owned; may be null).
    void SetWaitWindow(CWaitDlg* wait) { m_wait = wait; }
    // What the table pane shows.
    ChessTableModel& TableModel() { return m_tableModel; }

    void LoadSkin() override;
    void UnloadSkin() override;

private:
    CGameNotify m_notify;
    CChessSkinManager m_skins;
    ChessTableModel m_tableModel;
    CWaitDlg* m_wait = nullptr;
};
