// The base of every pane of the main window (chat, player list, table, the game's control and advert panes). A
// pane paints its whole area itself (no background erase), remembers its last real size so that derived panes lay
// out only on a change, and keeps drawing resources that derived panes may use: a back buffer and a background
// picture.
#pragma once

#include "framework/ui/CPicture.h"

#include <QPixmap>
#include <QWidget>

class CGameApp;

// The last non-zero size of a window.
class SizeMemo
{
public:
    // Stores the size and returns 1 when both sides are non-zero and it differs from the one stored; 0 (nothing
    // stored) otherwise, as for a minimised pane or the same size again.
    int Update(int cx, int cy);
    int Width() const { return m_cx; }
    int Height() const { return m_cy; }

private:
    int m_cx = 0;
    int m_cy = 0;
};

class CGameFormView : public QWidget
{
    Q_OBJECT

public:
    explicit CGameFormView(CGameApp* app, QWidget* parent = nullptr);

    // Shows (non-zero) or hides (0) the pane; hiding tells the skin library first.
    virtual void ShowView(int showCommand);
    // Repaints the whole pane now.
    virtual void Redraw();
    // The application the pane belongs to.
    virtual CGameApp* GetApp() const { return m_app; }

    // The size handling of the pane: 1 when the size really changed (see SizeMemo).
    // Called on every resize; a derived pane overrides it, calls this one and lays out when it gives 1.
    virtual int OnSize(int type, int cx, int cy);
    int GetClientWidth() const { return m_size.Width(); }
    int GetClientHeight() const { return m_size.Height(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

    QPixmap m_backBuffer;  // derived panes' drawing buffer
    CPicture m_background; // derived panes' background picture

private:
    CGameApp* m_app;
    SizeMemo m_size;
};
