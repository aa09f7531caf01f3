/*
 * Receives messages on a dedicated thread and hands them to the frame's relay target or to the
 * sign handler. Start waits until RunLoop has published its queue id, which is the address other
 * threads post to. The loop then owns each message until a receiver takes its payload. Stop posts
 * the quit message and either joins or detaches the thread, while the shared State keeps the
 * handlers and events alive for both sides.
 */
#include "framework/CGameCommThread.h"

#include "framework/LobbyBlocks.h"
#include "platform/Event.h"

#include <atomic>
#include <system_error>
#include <utility>

struct CGameCommThread::State {
    SignReplyHandler onSignReply;
    MessageHook hook;
    // Written by the loop and read by other threads, hence atomic; 0 means that there is no queue
    // to post to.
    std::atomic<ThreadId> queueId{0};
    Event started{true};
    Event ended{true};
};

namespace {

// Moves the payload out only when it really has type T. Otherwise it returns null and the message
// keeps its payload, so nothing leaks on a mismatch.
template <typename T> std::unique_ptr<T> TakePayload(ThreadMessage& message)
{
    if (dynamic_cast<T*>(message.data.get()) == nullptr)
        return nullptr;
    return std::unique_ptr<T>(static_cast<T*>(message.data.release()));
}

void RunLoop(CGameCommThread::State& state)
{
    ThreadQueue queue;
    state.queueId = queue.GetId();
    // The id must be stored before this event, since Start returns on it and its caller may ask
    // for the id at once.
    state.started.Set();
    std::shared_ptr<CommRelayTarget> target;
    ThreadMessage message;
    while (queue.GetMessage(message)) {
        if (state.hook)
            state.hook(message);
        switch (message.message) {
        case WM_COMM_SETTARGET:
            if (auto data = TakePayload<CommTargetData>(message))
                target = std::move(data->target);
            else
                target.reset();
            break;
        case WM_COMM_QUIT:
            // Cleared before the queue is destroyed, so GetThreadId stops handing out the id of a
            // dying queue.
            state.queueId = 0;
            return; // the queue and everything still in it go now
        case WM_NETMESSAGE:
            if (auto post = TakePayload<NetMessagePost>(message); post && target)
                target->RelayNetMessage(post);
            break; // what the frame did not take is freed here
        case WM_COPYDATA:
            if (auto block = TakePayload<LobbyBlock>(message)) {
                if (block->type == CD_SIGN_REPLY) {
                    if (state.onSignReply)
                        state.onSignReply(*block);
                } else if (target) {
                    target->RelayLobbyBlock(block);
                }
            }
            break;
        default:
            break;
        }
        // Frees a payload nobody took now, not when the next message happens to arrive.
        message = ThreadMessage{};
    }
    state.queueId = 0;
}

} // namespace

CGameCommThread::CGameCommThread() : m_state(std::make_shared<State>()) {}

CGameCommThread::~CGameCommThread()
{
    Stop();
}

void CGameCommThread::SetSignReplyHandler(SignReplyHandler handler)
{
    // There is no lock: the loop reads the handler freely, and only thread creation orders this
    // write before it.
    m_state->onSignReply = std::move(handler);
}

void CGameCommThread::SetMessageHook(MessageHook hook)
{
    m_state->hook = std::move(hook);
}

bool CGameCommThread::Start()
{
    // An object runs one thread in its life: once the loop has ended, a further Start is refused
    // even after a join.
    if (m_thread.joinable() || m_state->ended.IsSet())
        return false;
    // The thread keeps its own reference to the state, so a thread left to end by itself never outlives it.
    std::shared_ptr<State> state = m_state;
    try {
        m_thread = std::thread([state] {
            RunLoop(*state);
            state->ended.Set();
        });
    } catch (const std::system_error&) {
        return false;
    }
    m_threadId = m_thread.get_id();
    m_state->started.Wait(-1);
    return true;
}

ThreadId CGameCommThread::GetThreadId() const
{
    return m_state->queueId.load();
}

std::thread::id CGameCommThread::GetStdThreadId() const
{
    return m_threadId;
}

bool CGameCommThread::HasEnded() const
{
    return m_state->ended.IsSet();
}

bool CGameCommThread::Stop(int timeoutMs)
{
    if (!m_thread.joinable())
        return false;
    PostThreadMessage(m_state->queueId.load(), WM_COMM_QUIT, 0, 0);
    // join comes only after the ended event, so it cannot block for long on a busy handler.
    if (m_state->ended.Wait(timeoutMs)) {
        m_thread.join();
        return true;
    }
    m_thread.detach();
    return false;
}
