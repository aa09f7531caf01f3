// The lobby link against a small lobby of this test (a listening SOCK_SEQPACKET socket): where it connects, the
// folder and peer checks, and a send answered by the reader thread. The lobby peer tests run the real exchange.
#include "platform/LobbyLink.h"

#include "TempFolder.h"
#include "platform/Event.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Sets QNBE_LOBBY_DIR for one test.
class LobbyDir
{
public:
    explicit LobbyDir(const std::string& dir) { setenv("QNBE_LOBBY_DIR", dir.c_str(), 1); }
    ~LobbyDir() { unsetenv("QNBE_LOBBY_DIR"); }
};

int Listen(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 4) != 0)
        return -1;
    return fd;
}

} // namespace

TEST(LobbyLink, TheEndpointFolderComesFromTheEnvironment)
{
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string runtime = saved ? saved : "";
    setenv("XDG_RUNTIME_DIR", "/run/user/77", 1);
    unsetenv("QNBE_LOBBY_DIR");
    EXPECT_EQ(LobbyLink::EndpointPath(12), "/run/user/77/qnbe/lobby-12.sock");
    {
        LobbyDir dir("/tmp/elsewhere");
        EXPECT_EQ(LobbyLink::EndpointPath(12), "/tmp/elsewhere/lobby-12.sock");
    }
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(LobbyLink::EndpointPath(12), "");
    LobbyLink link;
    EXPECT_EQ(link.Connect(12, {}, {}), ENOENT);
    EXPECT_EQ(link.Connect(12, {}, {}), EALREADY); // once only
    if (saved)
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
}

TEST(LobbyLink, AFolderOthersMayEnterIsRefused)
{
    TempFolder folder;
    LobbyDir dir(folder.Path());
    const int listener = Listen(folder / "lobby-5.sock");
    ASSERT_GE(listener, 0);
    chmod(folder.Path().c_str(), 0755);
    LobbyLink open;
    EXPECT_EQ(open.Connect(5, {}, {}), EPERM);
    chmod(folder.Path().c_str(), 0700);
    LobbyLink own;
    EXPECT_EQ(own.Connect(5, {}, {}), 0);
    EXPECT_TRUE(own.IsUp());
    LobbyLink none;
    EXPECT_EQ(none.Connect(6, {}, {}), ENOENT);
    close(listener);
}

TEST(LobbyLink, SendsAreAnsweredByTheReaderAndTheLobbyGoingAwayIsSeen)
{
    TempFolder folder;
    chmod(folder.Path().c_str(), 0700);
    LobbyDir dir(folder.Path());
    const int listener = Listen(folder / "lobby-9.sock");
    ASSERT_GE(listener, 0);
    LobbyLink link;
    Event gone(true);
    std::thread::id handlerThread;
    ASSERT_EQ(link.Connect(
                  9,
                  [&](const LobbyFrame& f) {
                      handlerThread = std::this_thread::get_id();
                      return static_cast<std::int32_t>(f.wParam * 2);
                  },
                  [&] { gone.Set(); }),
              0);
    const int lobby = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(lobby, 0);

    // The lobby sends; the reader answers at once with the handler's result.
    LobbyFrame send;
    send.kind = kLobbySend;
    send.seq = 33;
    send.target = 1;
    send.msg = 0x4A;
    send.wParam = 21;
    const auto packet = EncodeLobbyFrame(send);
    ASSERT_EQ(::send(lobby, packet.data(), packet.size(), 0), static_cast<ssize_t>(packet.size()));
    std::vector<std::uint8_t> buffer(std::size_t{64} * 1024);
    ssize_t n = recv(lobby, buffer.data(), buffer.size(), 0);
    LobbyFrame reply;
    ASSERT_TRUE(DecodeLobbyFrame(buffer.data(), static_cast<std::size_t>(n), reply));
    EXPECT_EQ(reply.kind, kLobbyReply);
    EXPECT_EQ(reply.seq, 33u);
    EXPECT_EQ(reply.lParam, 42);
    EXPECT_NE(handlerThread, std::this_thread::get_id());

    // The client sends; a reply of another seq is no answer, the right one is.
    std::thread lobbySide([&] {
        const ssize_t got = recv(lobby, buffer.data(), buffer.size(), 0);
        LobbyFrame in;
        if (got <= 0 || !DecodeLobbyFrame(buffer.data(), static_cast<std::size_t>(got), in))
            return;
        LobbyFrame r;
        r.kind = kLobbyReply;
        r.seq = in.seq + 1;
        r.lParam = 5;
        auto p = EncodeLobbyFrame(r);
        ::send(lobby, p.data(), p.size(), 0);
        r.seq = in.seq;
        r.lParam = 6;
        p = EncodeLobbyFrame(r);
        ::send(lobby, p.data(), p.size(), 0);
    });
    std::int32_t result = 0;
    EXPECT_TRUE(link.Send(9, 0x9105, 1, 3, 0, nullptr, 0, 5000, &result));
    EXPECT_EQ(result, 6);
    lobbySide.join();

    // No reply within the time-out: the send failed.
    EXPECT_FALSE(link.Send(9, 0x9105, 1, 3, 0, nullptr, 0, 100, &result));

    close(lobby);
    EXPECT_TRUE(gone.Wait(1000));
    EXPECT_FALSE(link.IsUp());
    EXPECT_FALSE(link.Post(9, 0x9107, 1, 2));
    close(listener);
}

// A client of another user is refused: by the folder check when the folder is the lobby's, and by the peer check
// when it reaches a lobby of another user. The child runs as nobody.
TEST(LobbyLink, AClientOfAnotherUserIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run a child as another user";
    constexpr uid_t kNobody = 65534;
    auto runAsNobody = [](int window) {
        const pid_t pid = fork();
        if (pid == 0) {
            if (setgid(kNobody) != 0 || setuid(kNobody) != 0)
                _exit(100);
            LobbyLink link;
            _exit(link.Connect(window, {}, {}));
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };

    TempFolder folder;
    chmod(folder.Path().c_str(), 0711);
    const std::string lobbyDir = folder / "root";
    mkdir(lobbyDir.c_str(), 0700);
    const int rootLobby = Listen(lobbyDir + "/lobby-3.sock");
    ASSERT_GE(rootLobby, 0);
    {
        LobbyDir dir(lobbyDir);
        EXPECT_EQ(runAsNobody(3), EPERM); // root's folder is not nobody's
    }
    // A folder that belongs to nobody, with a socket that anyone may open, but a lobby that runs as root.
    const std::string nobodyDir = folder / "nobody";
    mkdir(nobodyDir.c_str(), 0700);
    const int foreignLobby = Listen(nobodyDir + "/lobby-4.sock");
    ASSERT_GE(foreignLobby, 0);
    chmod((nobodyDir + "/lobby-4.sock").c_str(), 0777);
    ASSERT_EQ(chown(nobodyDir.c_str(), kNobody, kNobody), 0);
    {
        LobbyDir dir(nobodyDir);
        EXPECT_EQ(runAsNobody(4), EPERM);
    }
    close(rootLobby);
    close(foreignLobby);
}
