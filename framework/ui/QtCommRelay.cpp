#include "framework/ui/QtCommRelay.h"

#include <QCoreApplication>

QEvent::Type NetMessageEvent::EventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QEvent::Type LobbyBlockEvent::EventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool QtCommRelay::RelayNetMessage(std::unique_ptr<NetMessagePost>& post)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_receiver == nullptr || !post)
        return false;
    QCoreApplication::postEvent(m_receiver, new NetMessageEvent(std::move(post)));
    return true;
}

bool QtCommRelay::RelayLobbyBlock(std::unique_ptr<LobbyBlock>& block)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_receiver == nullptr || !block)
        return false;
    QCoreApplication::postEvent(m_receiver, new LobbyBlockEvent(std::move(block)));
    return true;
}

void QtCommRelay::Detach()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_receiver = nullptr;
}
