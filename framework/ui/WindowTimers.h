// WindowTimers: the timers of one window by id, as a window's SetTimer and KillTimer keep them. Each id has one
// QTimer owned by the window; setting an id that runs restarts it with the new interval, killing an id that does
// not run does nothing, and each expiry calls the window's handler with the id on the window's thread.
#pragma once

#include <QObject>

#include <functional>
#include <map>

class QTimer;

class WindowTimers
{
public:
    // The timers of `owner` (their parent); `onTimer` gets the id of every expiry.
    WindowTimers(QObject* owner, std::function<void(int)> onTimer);
    WindowTimers(const WindowTimers&) = delete;
    WindowTimers& operator=(const WindowTimers&) = delete;

    // Starts (or restarts) timer `id` every `ms` milliseconds; with `once` it stops after its first expiry.
    void SetTimer(int id, int ms, bool once = false);
    void KillTimer(int id);
    bool IsRunning(int id) const;
    // The interval of a running timer, 0 when it does not run.
    int Interval(int id) const;

private:
    QObject* m_owner;
    std::function<void(int)> m_onTimer;
    std::map<int, QTimer*> m_timers;
};
