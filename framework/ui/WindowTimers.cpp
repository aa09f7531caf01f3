#include "framework/ui/WindowTimers.h"

#include <QTimer>

#include <utility>

WindowTimers::WindowTimers(QObject* owner, std::function<void(int)> onTimer)
    : m_owner(owner), m_onTimer(std::move(onTimer))
{
}

void WindowTimers::SetTimer(int id, int ms, bool once)
{
    QTimer*& timer = m_timers[id];
    if (!timer) {
        timer = new QTimer(m_owner);
        QObject::connect(timer, &QTimer::timeout, m_owner, [this, id] {
            if (m_onTimer)
                m_onTimer(id);
        });
    }
    timer->setSingleShot(once);
    timer->start(ms < 0 ? 0 : ms);
}

void WindowTimers::KillTimer(int id)
{
    auto it = m_timers.find(id);
    if (it != m_timers.end())
        it->second->stop();
}

bool WindowTimers::IsRunning(int id) const
{
    auto it = m_timers.find(id);
    return it != m_timers.end() && it->second->isActive();
}

int WindowTimers::Interval(int id) const
{
    return IsRunning(id) ? m_timers.at(id)->interval() : 0;
}
