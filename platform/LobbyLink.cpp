/*
 * Carries frames over one socket between the calling threads and a single reader thread. A send
 * files a Pending under its sequence number, writes its packet and sleeps; the reader finds that
 * entry when the reply comes and wakes it. The map and the entries' answers are guarded by m_lock,
 * while the up and closing flags and the counter are atomic. Connect must succeed before anything
 * can be sent, and Close ends the reader before the descriptor is given up when another thread
 * calls it.
 */
#include "platform/LobbyLink.h"

#include "platform/Event.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

// One waiting send, shared by the sender and m_pending. The event alone doesn't mean success,
// since GoDown sets it too; only answered does.
struct LobbyLink::Pending {
    Event done{true};
    bool answered = false;
    std::int32_t result = 0;
};

LobbyLink::LobbyLink() = default;

LobbyLink::~LobbyLink()
{
    Close();
}

std::string LobbyLink::EndpointFolder()
{
    const char* dir = std::getenv("QNBE_LOBBY_DIR");
    if (dir != nullptr && *dir != '\0')
        return dir;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime != '\0')
        return std::string(runtime) + "/qnbe";
    return {};
}

// With a folder of /run/user/1000/qnbe, window 7 gives /run/user/1000/qnbe/lobby-7.sock. No folder
// gives an empty path.
std::string LobbyLink::EndpointPath(int window)
{
    const std::string folder = EndpointFolder();
    if (folder.empty())
        return {};
    return folder + "/lobby-" + std::to_string(window) + ".sock";
}

int LobbyLink::Connect(int window, FrameHandler onFrame, ClosedHandler onClosed)
{
    if (m_connected)
        return EALREADY;
    // Set before the checks, so a failed attempt also uses up this object's one connect.
    m_connected = true;
    const std::string folder = EndpointFolder();
    if (folder.empty())
        return ENOENT;
    // Only a folder of our own that nobody else can enter: another user could otherwise put a lobby of theirs
    // in place of ours.
    struct stat st {
    };
    if (stat(folder.c_str(), &st) != 0)
        return ENOENT;
    // The mask 077 covers the group and other bits: 0700 passes, while 0750 leaves 050 and is
    // refused.
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0)
        return EPERM;
    const std::string path = EndpointPath(window);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for its ending NUL, so a length equal to the array's size is already too
    // long.
    if (path.size() >= sizeof address.sun_path)
        return ENAMETOOLONG;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Kept now because close may overwrite errno.
        const int error = errno;
        close(fd);
        return error;
    }
    ucred peer{};
    socklen_t peerLength = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peerLength) != 0 || peer.uid != geteuid()) {
        close(fd);
        return EPERM;
    }
    // A lobby that stops reading must not hold a sender for ever.
    timeval sendTimeout{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);
    m_fd = fd;
    m_onFrame = std::move(onFrame);
    m_onClosed = std::move(onClosed);
    // The link is marked up before the reader starts. The other way round, a reader that ended at
    // once could call GoDown first and this line would then mark a dead link as up. The descriptor
    // and handlers are also stored first, because the reader uses them without a lock.
    m_up = true;
    m_reader = std::thread([this] { ReadLoop(); });
    return 0;
}

bool LobbyLink::SendFrame(const LobbyFrame& frame)
{
    const std::vector<std::uint8_t> packet = EncodeLobbyFrame(frame);
    if (packet.empty() || !m_up)
        return false;
    ssize_t n = 0;
    do {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // could end the process.
        n = send(m_fd, packet.data(), packet.size(), MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(packet.size());
}

// Doesn't wait: true means the socket took the packet, not that the lobby has handled it. The
// sequence number comes from the counter that Send uses too.
bool LobbyLink::Post(std::uint32_t target, std::uint32_t msg, std::uint32_t wParam, std::int32_t lParam)
{
    LobbyFrame frame;
    frame.kind = kLobbyPost;
    frame.seq = ++m_seq;
    frame.target = target;
    frame.msg = msg;
    frame.wParam = wParam;
    frame.lParam = lParam;
    return SendFrame(frame);
}

// Must not be called from the frame handler: that runs on the reader thread, which alone can take
// in the reply, so the wait would run to its timeout.
bool LobbyLink::Send(std::uint32_t target, std::uint32_t msg, std::uint32_t wParam, std::int32_t lParam,
                     std::uint32_t dwData, const void* data, std::size_t n, int timeoutMs, std::int32_t* result)
{
    if (!m_up || n > kLobbyFrameMaxData || (n > 0 && data == nullptr))
        return false;
    LobbyFrame frame;
    frame.kind = kLobbySend;
    frame.seq = ++m_seq;
    frame.target = target;
    frame.msg = msg;
    frame.wParam = wParam;
    frame.lParam = lParam;
    frame.dwData = dwData;
    if (n > 0)
        frame.data.assign(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + n);
    auto pending = std::make_shared<Pending>();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Filed before the packet goes out, as a quick reply would otherwise find no entry and be
        // lost.
        m_pending[frame.seq] = pending;
    }
    bool answered = SendFrame(frame) && pending->done.Wait(timeoutMs);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Removed on timeout and failure as well; a reply that comes later finds no entry and is
        // ignored.
        m_pending.erase(frame.seq);
        answered = answered && pending->answered;
        if (answered && result != nullptr)
            *result = pending->result;
    }
    return answered;
}

void LobbyLink::GoDown()
{
    // The flag falls before the entries are woken. A send that files its entry after this walk
    // then sees the link down in SendFrame, and one that got past that test earlier is already in
    // the map and is woken here.
    m_up = false;
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto& [seq, pending] : m_pending)
        pending->done.Set();
}

void LobbyLink::ReadLoop()
{
    std::vector<std::uint8_t> buffer(kLobbyFrameHeadBytes + kLobbyFrameMaxData);
    for (;;) {
        // MSG_TRUNC gives the packet's real size, so an oversized packet is seen and dropped whole.
        const ssize_t n = recv(m_fd, buffer.data(), buffer.size(), MSG_TRUNC);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the stream has ended, through the lobby or our own shutdown. Errors other
        // than an interruption end the loop too.
        if (n <= 0)
            break;
        LobbyFrame frame;
        if (static_cast<std::size_t>(n) > buffer.size() ||
            !DecodeLobbyFrame(buffer.data(), static_cast<std::size_t>(n), frame))
            continue;
        if (frame.kind == kLobbyReply) {
            std::lock_guard<std::mutex> guard(m_lock);
            const auto found = m_pending.find(frame.seq);
            // Only the first reply counts; a second with the same number can't change the result.
            if (found != m_pending.end() && !found->second->answered) {
                found->second->answered = true;
                found->second->result = frame.lParam;
                found->second->done.Set();
            }
            continue;
        }
        // No further packet is read until the handler returns, so a slow handler also delays
        // replies to waiting sends.
        const std::int32_t result = m_onFrame ? m_onFrame(frame) : 0;
        if (frame.kind == kLobbySend) {
            LobbyFrame reply;
            reply.kind = kLobbyReply;
            reply.seq = frame.seq;
            reply.target = frame.target;
            reply.msg = frame.msg;
            reply.lParam = result;
            SendFrame(reply);
        }
    }
    GoDown();
    if (!m_closing && m_onClosed)
        m_onClosed();
}

void LobbyLink::Close()
{
    if (m_fd < 0)
        return;
    // Set before the shutdown, so the reader already sees it when it wakes and doesn't report our
    // own close as the lobby's.
    m_closing = true;
    // Wakes a reader blocked in recv; without it the join could wait for ever.
    shutdown(m_fd, SHUT_RDWR);
    if (m_reader.joinable()) {
        if (m_reader.get_id() == std::this_thread::get_id())
            m_reader.detach();
        else
            m_reader.join();
    }
    GoDown();
    close(m_fd);
    m_fd = -1;
}
