// QtCommRelay: the main frame's relay target for the communication thread. It posts each network message and
// lobby block to a QObject on the UI thread as a Qt event that owns the payload (QCoreApplication::postEvent is
// thread-safe). The receiver calls Detach before it goes away; from then on the relay refuses, and the
// communication thread frees the payload.
#pragma once

#include "framework/CommRelayTarget.h"

#include <QEvent>
#include <QObject>

#include <memory>
#include <mutex>

// The event of one relayed network message (WM_NETMESSAGE).
class NetMessageEvent : public QEvent
{
public:
    static QEvent::Type EventType();
    explicit NetMessageEvent(std::unique_ptr<NetMessagePost> post) : QEvent(EventType()), m_post(std::move(post)) {}
    // The receiver may take the payload.
    std::unique_ptr<NetMessagePost>& Post() { return m_post; }

private:
    std::unique_ptr<NetMessagePost> m_post;
};

// The event of one lobby block for the main frame (WM_COPYDATA).
class LobbyBlockEvent : public QEvent
{
public:
    static QEvent::Type EventType();
    explicit LobbyBlockEvent(std::unique_ptr<LobbyBlock> block) : QEvent(EventType()), m_block(std::move(block)) {}
    std::unique_ptr<LobbyBlock>& Block() { return m_block; }

private:
    std::unique_ptr<LobbyBlock> m_block;
};

class QtCommRelay : public CommRelayTarget
{
public:
    explicit QtCommRelay(QObject* receiver) : m_receiver(receiver) {}
    bool RelayNetMessage(std::unique_ptr<NetMessagePost>& post) override;
    bool RelayLobbyBlock(std::unique_ptr<LobbyBlock>& block) override;
    // The receiver is going away (called on its thread, before it is destroyed).
    void Detach();

private:
    // Held while posting, so Detach waits for a post under way.
    std::mutex m_lock;
    QObject* m_receiver;
};
