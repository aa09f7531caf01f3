#include "framework/CGameCommThread.h"

#include "framework/LobbyBlocks.h"
#include "platform/Event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A relay target that keeps what it takes (and can refuse, as a frame that is gone).
class RecordingTarget : public CommRelayTarget
{
public:
    bool RelayNetMessage(std::unique_ptr<NetMessagePost>& post) override
    {
        std::lock_guard<std::mutex> guard(lock);
        if (refuse)
            return false;
        codes.push_back(post->message.Code());
        posts.push_back(std::move(post));
        arrived.Set();
        return true;
    }
    bool RelayLobbyBlock(std::unique_ptr<LobbyBlock>& block) override
    {
        std::lock_guard<std::mutex> guard(lock);
        blockTypes.push_back(block->type);
        arrived.Set();
        return false; // left with the thread, which frees it
    }

    std::mutex lock;
    bool refuse = false;
    std::vector<std::uint32_t> codes;
    std::vector<std::uint32_t> blockTypes;
    std::vector<std::unique_ptr<NetMessagePost>> posts;
    Event arrived{false};
};

// Posts a network message with `n` data bytes; the payload's data is heap memory, so a message that is never
// freed shows under the leak checker.
bool PostNet(ThreadId thread, std::uint32_t code, int n = 64)
{
    auto post = std::make_unique<NetMessagePost>();
    post->message.SetCode(code);
    std::vector<std::uint8_t> data(static_cast<std::size_t>(n), 0x5A);
    post->message.SetData(data.data(), n);
    ThreadMessage message;
    message.message = WM_NETMESSAGE;
    message.data = std::move(post);
    return PostThreadMessage(thread, message);
}

void SetTarget(ThreadId thread, std::shared_ptr<CommRelayTarget> target)
{
    ThreadMessage message;
    message.message = WM_COMM_SETTARGET;
    auto data = std::make_unique<CommTargetData>();
    data->target = std::move(target);
    message.data = std::move(data);
    ASSERT_TRUE(PostThreadMessage(thread, message));
}

// Waits until the thread has handled everything posted so far (a hook sees a marker message).
void Drain(CGameCommThread& thread, Event& marker)
{
    marker.Reset();
    ASSERT_TRUE(PostThreadMessage(thread.GetThreadId(), WM_USER + 77, 0, 0));
    ASSERT_TRUE(marker.Wait(5000));
}

} // namespace

TEST(CGameCommThread, DropsNetworkMessagesUntilTheFrameIsAnnouncedThenRelaysThem)
{
    CGameCommThread thread;
    Event marker(true);
    thread.SetMessageHook([&](const ThreadMessage& m) {
        if (m.message == WM_USER + 77)
            marker.Set();
    });
    ASSERT_TRUE(thread.Start());
    const ThreadId id = thread.GetThreadId();
    ASSERT_NE(id, 0u);
    auto target = std::make_shared<RecordingTarget>();
    EXPECT_TRUE(PostNet(id, 501));
    EXPECT_TRUE(PostNet(id, 502));
    Drain(thread, marker);
    SetTarget(id, target);
    EXPECT_TRUE(PostNet(id, 503));
    EXPECT_TRUE(PostNet(id, 504));
    Drain(thread, marker);
    {
        std::lock_guard<std::mutex> guard(target->lock);
        EXPECT_EQ(target->codes, (std::vector<std::uint32_t>{503, 504}));
        ASSERT_EQ(target->posts.size(), 2u);
        EXPECT_EQ(target->posts[0]->message.length, 64);
    }
    // A frame that went away refuses: the thread frees the message.
    {
        std::lock_guard<std::mutex> guard(target->lock);
        target->refuse = true;
    }
    EXPECT_TRUE(PostNet(id, 505));
    Drain(thread, marker);
    EXPECT_TRUE(thread.Stop());
    EXPECT_TRUE(thread.HasEnded());
}

TEST(CGameCommThread, SignRepliesGoToTheSignHandlerOtherBlocksToTheFrame)
{
    CGameCommThread thread;
    std::atomic<int> signs{0};
    std::thread::id signThread;
    Event signed_(true);
    thread.SetSignReplyHandler([&](const LobbyBlock& block) {
        signThread = std::this_thread::get_id();
        signs += static_cast<int>(block.bytes.size());
        signed_.Set();
    });
    ASSERT_TRUE(thread.Start());
    auto target = std::make_shared<RecordingTarget>();
    auto postBlock = [&](std::uint32_t type) {
        auto block = std::make_unique<LobbyBlock>();
        block->type = type;
        block->bytes.assign(272, 1);
        ThreadMessage message;
        message.message = WM_COPYDATA;
        message.data = std::move(block);
        return PostThreadMessage(thread.GetThreadId(), message);
    };
    EXPECT_TRUE(postBlock(CD_ADD_WATCHER)); // before the frame: dropped
    SetTarget(thread.GetThreadId(), target);
    EXPECT_TRUE(postBlock(CD_SIGN_REPLY));
    EXPECT_TRUE(postBlock(CD_USER_DETAIL));
    ASSERT_TRUE(signed_.Wait(5000));
    ASSERT_TRUE(target->arrived.Wait(5000));
    EXPECT_EQ(signs.load(), 272);
    EXPECT_EQ(signThread, thread.GetStdThreadId());
    EXPECT_NE(signThread, std::this_thread::get_id());
    EXPECT_TRUE(thread.Stop());
    EXPECT_EQ(target->blockTypes, (std::vector<std::uint32_t>{CD_USER_DETAIL}));
}

TEST(CGameCommThread, QuitEndsTheLoopQueuedMessagesAreFreedAndLaterPostsStayWithTheSender)
{
    CGameCommThread thread;
    Event release(true);
    thread.SetMessageHook([&](const ThreadMessage& m) {
        if (m.message == WM_USER + 78)
            release.Wait(5000);
    });
    ASSERT_TRUE(thread.Start());
    const ThreadId id = thread.GetThreadId();
    ASSERT_TRUE(PostThreadMessage(id, WM_USER + 78, 0, 0));
    ASSERT_TRUE(PostThreadMessage(id, WM_COMM_QUIT, 0, 0));
    EXPECT_TRUE(PostNet(id, 601)); // behind the quit: destroyed with the queue
    release.Set();
    EXPECT_TRUE(thread.Stop());
    ThreadMessage late;
    late.message = WM_NETMESSAGE;
    late.data = std::make_unique<NetMessagePost>();
    EXPECT_FALSE(PostThreadMessage(id, late));
    EXPECT_NE(late.data, nullptr); // the sender still owns it
    EXPECT_FALSE(thread.Stop());   // nothing runs any more
}

TEST(CGameCommThread, AStuckLoopIsLeftToEndByItselfAfterTheStopsTimeOut)
{
    Event release(true);
    Event finished(true);
    {
        CGameCommThread thread;
        thread.SetMessageHook([&](const ThreadMessage& m) {
            if (m.message == WM_USER + 79) {
                release.Wait(10000);
                finished.Set();
            }
        });
        ASSERT_TRUE(thread.Start());
        ASSERT_TRUE(PostThreadMessage(thread.GetThreadId(), WM_USER + 79, 0, 0));
        EXPECT_TRUE(PostNet(thread.GetThreadId(), 701));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(thread.Stop(200));
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_GE(waited, std::chrono::milliseconds(200));
        EXPECT_FALSE(thread.HasEnded());
    } // the object goes; the thread keeps its state
    release.Set();
    ASSERT_TRUE(finished.Wait(5000));
    // Let the detached thread take its quit message and end before the test's events go away.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}
