#include "platform/ThreadQueue.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <thread>

namespace {
// A payload that counts its own destruction.
struct Counted : ThreadMessageData {
    explicit Counted(int* counter) : counter(counter) {}
    ~Counted() override { ++*counter; }
    int* counter;
};

bool Readable(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}
}  // namespace

TEST(ThreadQueue, DeliversInOrderWithPayloadToTheReceiver)
{
    ThreadQueue q;
    EXPECT_NE(q.GetId(), 0u);
    int destroyed = 0;
    std::thread sender([&] {
        for (int i = 0; i < 3; ++i) {
            ThreadMessage m;
            m.message = WM_USER + 1;
            m.wParam = static_cast<std::uintptr_t>(i);
            m.data = std::make_unique<Counted>(&destroyed);
            ASSERT_TRUE(PostThreadMessage(q.GetId(), m));
            EXPECT_FALSE(m.data);  // the queue took it
        }
        q.PostQuitMessage(7);
    });
    ThreadMessage m;
    int seen = 0;
    while (q.GetMessage(m)) {
        EXPECT_EQ(m.wParam, static_cast<std::uintptr_t>(seen++));
        ASSERT_TRUE(m.data);
        m.data.reset();
    }
    sender.join();
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(destroyed, 3);
}

TEST(ThreadQueue, PostToAGoneQueueFailsAndLeavesThePayloadWithTheSender)
{
    int destroyed = 0;
    ThreadId gone;
    {
        ThreadQueue q;
        gone = q.GetId();
        ThreadMessage waiting;
        waiting.data = std::make_unique<Counted>(&destroyed);
        ASSERT_TRUE(PostThreadMessage(gone, waiting));
    }
    EXPECT_EQ(destroyed, 1);  // undelivered message destroyed with its queue
    ThreadMessage m;
    m.message = WM_USER;
    m.data = std::make_unique<Counted>(&destroyed);
    EXPECT_FALSE(PostThreadMessage(gone, m));
    EXPECT_TRUE(m.data);
    EXPECT_EQ(m.message, WM_USER);
    EXPECT_FALSE(PostThreadMessage(0, WM_USER, 0, 0));
    m.data.reset();
    EXPECT_EQ(destroyed, 2);
}

TEST(ThreadQueue, WakeFdIsReadableExactlyWhileMessagesWait)
{
    ThreadQueue q;
    ASSERT_GE(q.WakeFd(), 0);
    EXPECT_FALSE(Readable(q.WakeFd()));
    ASSERT_TRUE(PostThreadMessage(q.GetId(), WM_USER, 1, 0));
    ASSERT_TRUE(PostThreadMessage(q.GetId(), WM_USER, 2, 0));
    EXPECT_TRUE(Readable(q.WakeFd()));
    ThreadMessage m;
    ASSERT_TRUE(q.PeekMessage(m));
    EXPECT_TRUE(Readable(q.WakeFd()));
    ASSERT_TRUE(q.PeekMessage(m));
    EXPECT_EQ(m.wParam, 2u);
    EXPECT_FALSE(Readable(q.WakeFd()));
    EXPECT_FALSE(q.PeekMessage(m));
    EXPECT_FALSE(q.WaitMessage(m, 10));
}
