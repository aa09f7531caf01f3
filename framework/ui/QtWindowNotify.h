// QtWindowNotify: a window of the UI thread as other threads post to it. Notify() gives the NotifyWindow callable
// that posts each thread message to the target QObject as a ThreadMessageEvent owning the message and its
// payload (QCoreApplication::postEvent is thread-safe), e.g. WM_BROWSER_OPENED of the browser thread to the main
// frame. Once Detach has been called (at the latest by the destructor, before the target goes away) posts fail
// and the message stays with its sender, which frees it.
#pragma once

#include "platform/ThreadQueue.h"
#include "transport/CNetSocket.h"

#include <QEvent>
#include <QObject>

#include <memory>

// The event of one posted thread message; the receiver may take the message and its payload.
class ThreadMessageEvent : public QEvent
{
public:
    static QEvent::Type EventType();
    explicit ThreadMessageEvent(ThreadMessage message);
    ThreadMessage& Message() { return m_message; }

private:
    ThreadMessage m_message;
};

class QtWindowNotify
{
public:
    // Posts go to `target` (not owned).
    explicit QtWindowNotify(QObject* target);
    ~QtWindowNotify();
    QtWindowNotify(const QtWindowNotify&) = delete;
    QtWindowNotify& operator=(const QtWindowNotify&) = delete;

    // The callable for the posting threads; it may outlive this object (it then refuses).
    NotifyWindow Notify() const;
    // From now on posts fail.
    void Detach();

    struct State;

private:
    std::shared_ptr<State> m_state;
};
