#include "framework/ui/QtWindowNotify.h"

#include <QCoreApplication>

#include <mutex>

struct QtWindowNotify::State {
    std::mutex lock;
    QObject* target = nullptr;
};

QEvent::Type ThreadMessageEvent::EventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

ThreadMessageEvent::ThreadMessageEvent(ThreadMessage message) : QEvent(EventType()), m_message(std::move(message)) {}

QtWindowNotify::QtWindowNotify(QObject* target) : m_state(std::make_shared<State>())
{
    m_state->target = target;
}

QtWindowNotify::~QtWindowNotify() { Detach(); }

NotifyWindow QtWindowNotify::Notify() const
{
    std::shared_ptr<State> state = m_state;
    return [state](ThreadMessage& message) {
        // Held while posting, so Detach waits for a post under way and the target cannot go in between.
        std::lock_guard<std::mutex> guard(state->lock);
        if (!state->target)
            return false;
        QCoreApplication::postEvent(state->target, new ThreadMessageEvent(std::move(message)));
        return true;
    };
}

void QtWindowNotify::Detach()
{
    std::lock_guard<std::mutex> guard(m_state->lock);
    m_state->target = nullptr;
}
