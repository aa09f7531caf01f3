/*
 * Checks that a relay called on a worker thread hands network messages and lobby blocks to a
 * QObject as posted events, and that it refuses them after Detach. The receiver copies a number
 * out of each event for the test to compare.
 */
#include "framework/ui/QtCommRelay.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <thread>

namespace {

// A receiver that keeps the payloads of the events it gets.
class Receiver : public QObject
{
public:
    bool event(QEvent* e) override
    {
        if (e->type() == NetMessageEvent::EventType()) {
            // Only the number is kept, because Qt deletes a posted event once it has been
            // delivered.
            codes.push_back(static_cast<NetMessageEvent*>(e)->Post()->message.Code());
            return true;
        }
        if (e->type() == LobbyBlockEvent::EventType()) {
            blocks.push_back(static_cast<LobbyBlockEvent*>(e)->Block()->type);
            return true;
        }
        return QObject::event(e);
    }
    std::vector<std::uint32_t> codes;
    std::vector<std::uint32_t> blocks;
};

} // namespace

TEST(QtCommRelay, PostsFromAnotherThreadAsEventsAndRefusesOnceDetached)
{
    Receiver receiver;
    QtCommRelay relay(&receiver);
    bool taken[3] = {};
    std::unique_ptr<NetMessagePost> left;
    std::thread([&] {
        auto post = std::make_unique<NetMessagePost>();
        post->message.SetCode(9001);
        taken[0] = relay.RelayNetMessage(post);
        auto block = std::make_unique<LobbyBlock>();
        block->type = 7;
        taken[1] = relay.RelayLobbyBlock(block);
    }).join();
    // The join above means both events are queued by now and the flags can be read without a lock.
    // Delivery happens here, on the receiver's own thread.
    QCoreApplication::sendPostedEvents(&receiver);
    EXPECT_TRUE(taken[0]);
    EXPECT_TRUE(taken[1]);
    EXPECT_EQ(receiver.codes, (std::vector<std::uint32_t>{9001}));
    EXPECT_EQ(receiver.blocks, (std::vector<std::uint32_t>{7}));

    relay.Detach();
    left = std::make_unique<NetMessagePost>();
    // The pointer is passed by reference, so a refusal can leave the payload with the caller.
    taken[2] = relay.RelayNetMessage(left);
    EXPECT_FALSE(taken[2]);
    EXPECT_NE(left, nullptr); // still the caller's to free
}
