// CGameTableView: the framework's base of the pane that shows the game table; the game derives its table view
// from it. It gives the pane its cursor (arrow, hand or four-way arrow, as the game sets the mode), the
// one-second view timer on which the game runs its clocks (the application counts a game as in progress exactly
// while it runs), the idle countdown that ends a stay when a player does not start in time, the empty hooks the
// notification router calls (TableViewHooks), and senders of the platform's services (changing or drawing a
// table, relief money, a silver reward) with their wait texts.
//
// The idle countdown runs on the main window's timer 1005, which the window handles (its notice, then the
// client closes): only in rooms whose option bits B6 and B7 are both set, and only with idle seconds above 0
// (0 until set; 120 on entering a table, 60 for the game's ready countdown).
#pragma once

#include "framework/TableViewHooks.h"
#include "framework/ui/CGameFormView.h"
#include "framework/ui/WindowTimers.h"

#include <cstdint>

class AppUiLink;

class CGameTableView : public CGameFormView, public TableViewHooks
{
public:
    static constexpr int TIMER_VIEW = 1000;
    static constexpr int TIMER_IDLE_START = 1005;
    static constexpr int kViewTimerMs = 1000;
    static constexpr int kEnterIdleSeconds = 120;
    // Cursor modes.
    static constexpr int kCursorArrow = 0;
    static constexpr int kCursorHand = 1;
    static constexpr int kCursorMove = 2;

    explicit CGameTableView(CGameApp* app, QWidget* parent = nullptr);

    // The cursor over the pane: the mode's cursor (another mode keeps the one shown).
    void SetCursorMode(int mode);
    int GetCursorMode() const { return m_cursorMode; }
    virtual int OnSetCursor();

    // The view timer: (re)started every second on the pane; its id while it runs, else 0.
    virtual void StartViewTimer();
    virtual void StopViewTimer();
    std::uint32_t GetViewTimerId() const { return m_viewTimerId; }
    // Every expiry of the pane's timers (the game runs its clocks on the view timer); nothing here.
    virtual void OnTimer(int /*id*/) {}

    // Changing or drawing a table (the room's option bits decide whether it is offered).
    virtual void RequestChangeTable();
    virtual void RequestRandomTable();
    virtual void OnChangeTableDone();

    // The idle countdown.
    virtual void InitIdleSeconds();
    virtual void StartIdleTimer();
    virtual void StopIdleTimer();
    void SetIdleSeconds(int seconds) { m_idleSeconds = seconds; }
    int GetIdleSeconds() const { return m_idleSeconds; }
    std::uint32_t GetIdleTimerId() const { return m_idleTimerId; }

    // Relief money and the silver reward, each with the wait window while its request runs; the results go to the
    // application (a failed reward shows its text in a message box).
    virtual void RequestReliefConfig(int value);
    virtual void ClaimRelief(int value, int kind);
    virtual void ClaimReliefWithMachineId(int value, int kind);
    virtual void ClaimSilverReward(int amount);

    // The size handling: 1 (and a repaint) only when the size really changed.
    int OnSize(int type, int cx, int cy) override;

protected:
    WindowTimers& Timers() { return m_timers; }

private:
    // The main window, whose timer 1005 runs the idle countdown; null without one.
    AppUiLink* Frame() const;
    // Both option bits B6 and B7.
    bool IsIdleRoom() const;
    void Claim(int value, int kind, bool withMachineId);

    int m_cursorMode = kCursorArrow;
    std::uint32_t m_viewTimerId = 0;
    std::uint32_t m_idleTimerId = 0;
    int m_idleSeconds = 0;
    WindowTimers m_timers;
};
