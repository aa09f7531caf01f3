/*
 * Starts helper processes, reserves loopback ports and moves bytes with a time limit, so that
 * tests can drive real programs over real sockets. Calls that may wait turn their time-out into
 * one steady-clock deadline and pass what is left of it to each poll, so several short waits
 * cannot add up to more than was asked. A child must be started before its lines are read, and its
 * output passes through a buffer that keeps whatever follows the line just returned. Failures come
 * back as false, 0 or -1, not as exceptions, except in the hex parsing.
 */
#include "ProxyFixtures.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace proxytest {

namespace {

using Clock = std::chrono::steady_clock;

// A passed deadline gives 0, not a negative number, because poll takes a negative time-out as
// "wait forever".
int MsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// True also when poll reports only a hang-up or an error, so that the caller's next read or write
// meets the end or the failure itself.
bool WaitFd(int fd, short events, int timeoutMs)
{
    pollfd p{fd, events, 0};
    int r;
    do
        r = poll(&p, 1, timeoutMs);
    while (r < 0 && errno == EINTR);
    return r > 0;
}

} // namespace

// Refuses to start while a child is still held, since overwriting m_pid would lose the only handle
// for stopping and reaping it. Each failure path closes the pipe ends opened so far.
bool Child::Start(const std::vector<std::string>& argv, const std::string& stderrPath, bool pipeStdout, bool pipeStdin)
{
    if (argv.empty() || m_pid > 0)
        return false;
    // Close-on-exec keeps the original pipe ends out of the child and of other programs spawned
    // meanwhile. The copies that dup2 puts on descriptors 0 and 1 do not carry the flag, so those
    // do survive the exec.
    int pipeFds[2] = {-1, -1};
    int inFds[2] = {-1, -1};
    if (pipeStdout && pipe2(pipeFds, O_CLOEXEC) != 0)
        return false;
    if (pipeStdin && pipe2(inFds, O_CLOEXEC) != 0) {
        if (pipeStdout) {
            close(pipeFds[0]);
            close(pipeFds[1]);
        }
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (pipeStdin)
        posix_spawn_file_actions_adddup2(&actions, inFds[0], 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (pipeStdout)
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, stderrPath.empty() ? "/dev/null" : stderrPath.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    // Its own process group, so that a daemon's helpers can be stopped with it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group whose id is the child's own pid; Stop relies on this when it
    // signals -m_pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    // The pointers borrow the strings of argv, which outlive the spawn call. The list must end
    // with a null pointer.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so argv[0] has to be a path to the program.
    const int rc = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent must drop the child's ends. With its own copy of the write end open, reading
    // would never see the end of the output after the child exits.
    if (pipeStdout)
        close(pipeFds[1]);
    if (pipeStdin)
        close(inFds[0]);
    if (rc != 0) {
        if (pipeStdout)
            close(pipeFds[0]);
        if (pipeStdin)
            close(inFds[1]);
        return false;
    }
    m_pid = pid;
    m_out = pipeStdout ? pipeFds[0] : -1;
    m_in = pipeStdin ? inFds[1] : -1;
    // Text left over from an earlier child must not be taken for output of this one.
    m_buffered.clear();
    return true;
}

// Looks in the buffer before it waits, so a line that has already arrived is returned even with a
// time-out of 0. Text without a final newline is not returned when the output ends; it stays in
// the buffer.
bool Child::ReadLine(std::string* line, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const std::size_t eol = m_buffered.find('\n');
        if (eol != std::string::npos) {
            *line = m_buffered.substr(0, eol);
            m_buffered.erase(0, eol + 1);
            return true;
        }
        if (m_out < 0 || !WaitFd(m_out, POLLIN, MsLeft(deadline)))
            return false;
        char buffer[4096];
        const ssize_t n = read(m_out, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        // One read may bring several lines or part of one. With "PORT 80\nREADY\n" the first call
        // returns "PORT 80" and leaves "READY\n" for the next.
        m_buffered.append(buffer, static_cast<std::size_t>(n));
    }
}

// Lines that do not match are consumed and lost, so wait for prefixes in the order the child
// prints them. One deadline covers all the lines read, however many there are.
bool Child::WaitForLine(const std::string& prefix, std::string* rest, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string line;
    while (ReadLine(&line, MsLeft(deadline)))
        if (line.compare(0, prefix.size(), prefix) == 0) {
            if (rest)
                *rest = line.substr(prefix.size());
            return true;
        }
    return false;
}

bool Child::Send(const std::string& line)
{
    if (m_in < 0)
        return false;
    const std::string bytes = line + "\n";
    std::size_t done = 0;
    // A pipe may take only part of the bytes, so the loop goes on from the first unwritten one.
    while (done < bytes.size()) {
        const ssize_t n = write(m_in, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Also reaps a child that has ended. Its pid is then forgotten, because the system may give the
// number to another process that Stop must not signal.
bool Child::Running()
{
    if (m_pid <= 0)
        return false;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        return false;
    }
    return true;
}

// Can be called repeatedly or without a started child, as each handle is reset once released.
// Input is closed first, to let the child end by itself before any signal counts.
void Child::Stop()
{
    if (m_in >= 0) {
        close(m_in); // a peer that reads its input ends by itself now
        m_in = -1;
    }
    if (m_pid > 0) {
        // Only the process group this child leads: the processes this test started.
        kill(-m_pid, SIGTERM);
        int status = 0;
        bool reaped = false;
        // Up to 300 polls of 10 ms give the child about 3 seconds to end after SIGTERM.
        for (int i = 0; i < 300 && !reaped; ++i) {
            reaped = waitpid(m_pid, &status, WNOHANG) == m_pid;
            if (!reaped)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!reaped) {
            kill(-m_pid, SIGKILL);
            // Blocking is acceptable here, since SIGKILL cannot be caught or ignored.
            waitpid(m_pid, &status, 0);
        }
        kill(-m_pid, SIGKILL); // helpers of the daemon left in its group
        m_pid = -1;
    }
    if (m_out >= 0) {
        close(m_out);
        m_out = -1;
    }
}

TempDir::TempDir()
{
    // mkdtemp replaces the X's in place, hence a writable array and not a string literal. If it
    // fails, m_path stays empty and the destructor removes nothing.
    char pattern[] = "/tmp/qnbe-proxy-XXXXXX";
    if (mkdtemp(pattern))
        m_path = pattern;
}

TempDir::~TempDir()
{
    if (!m_path.empty()) {
        // The error_code form reports a failed removal without throwing, which a destructor must
        // not do.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
}

bool TempDir::Write(const std::string& name, const std::string& text, int mode) const
{
    const std::string path = File(name);
    {
        // The inner block closes the file before its mode is changed. chmod is needed because the
        // stream creates files with a default mode cut by the umask.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out)
            return false;
    }
    return chmod(path.c_str(), static_cast<mode_t>(mode)) == 0;
}

sockaddr_in LoopbackAddress(unsigned short port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Binding to port 0 lets the system choose, and getsockname tells which port it chose. The socket
// is closed again, so nothing reserves the port for the caller. Returns 0 on failure.
unsigned short FreeLoopbackPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in a = LoopbackAddress();
    socklen_t length = sizeof a;
    unsigned short port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

namespace {

int ListenOn(int family, const sockaddr* address, socklen_t length)
{
    const int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Keeps the IPv6 socket from also handling IPv4, which has its own socket on the same port.
    if (family == AF_INET6)
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
    if (bind(fd, address, length) != 0 || listen(fd, 16) != 0) {
        // close may change errno, and LoopbackListener's constructor decides by it whether to try
        // another port.
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

} // namespace

LoopbackListener::LoopbackListener()
{
    // The system picks a port for IPv4, then the same one is tried on ::1. A clash there drops
    // both and starts again, up to 50 times. m_port is set only on success, so it also tells
    // whether the object is usable.
    for (int attempt = 0; attempt < 50 && m_port == 0; ++attempt) {
        sockaddr_in v4 = LoopbackAddress();
        m_v4 = ListenOn(AF_INET, reinterpret_cast<sockaddr*>(&v4), sizeof v4);
        socklen_t length = sizeof v4;
        if (m_v4 < 0 || getsockname(m_v4, reinterpret_cast<sockaddr*>(&v4), &length) != 0)
            break;
        sockaddr_in6 v6{};
        v6.sin6_family = AF_INET6;
        v6.sin6_port = v4.sin_port;
        v6.sin6_addr = in6addr_loopback;
        m_v6 = ListenOn(AF_INET6, reinterpret_cast<sockaddr*>(&v6), sizeof v6);
        // These two errors mean that the machine has no IPv6 loopback, so IPv4 alone is enough and
        // m_v6 stays -1.
        if (m_v6 >= 0 || errno == EADDRNOTAVAIL || errno == EAFNOSUPPORT) {
            m_port = ntohs(v4.sin_port);
        } else {
            close(m_v4); // the port is taken on ::1: another one
            m_v4 = -1;
        }
    }
}

LoopbackListener::~LoopbackListener()
{
    if (m_v4 >= 0)
        close(m_v4);
    if (m_v6 >= 0)
        close(m_v6);
}

int LoopbackListener::Accept(int timeoutMs)
{
    if (m_port == 0)
        return -1;
    pollfd p[2] = {{m_v4, POLLIN, 0}, {m_v6, POLLIN, 0}};
    // Without IPv6 the second entry is left out of the poll.
    const nfds_t count = m_v6 >= 0 ? 2 : 1;
    int r;
    do
        r = poll(p, count, timeoutMs);
    while (r < 0 && errno == EINTR);
    // When both sockets are ready, IPv4 is served first; the other connection stays queued for the
    // next call.
    for (nfds_t i = 0; r > 0 && i < count; ++i)
        if (p[i].revents & POLLIN) {
            const int c = accept4(p[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0)
                return c;
        }
    return -1;
}

// Tries at least once, even with a time-out of 0. The successful probe is a real connection closed
// at once, so the listener sees a client that sends nothing.
bool WaitForListener(unsigned short port, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = LoopbackAddress(port);
        const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        close(fd);
        if (ok)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (Clock::now() < deadline);
    return false;
}

bool LookUpUser(const char* name, UserEntry* out)
{
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    const int rc = name ? getpwnam_r(name, &entry, buffer, sizeof buffer, &found)
                        : getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found);
    // An unknown user is no error for these calls: they return 0 and leave the result null, so
    // both are checked. The strings of the entry point into the local buffer and are copied before
    // it goes away.
    if (rc != 0 || !found)
        return false;
    out->name = found->pw_name;
    out->uid = found->pw_uid;
    out->gid = found->pw_gid;
    return true;
}

bool HaveProgram(const std::string& path)
{
    return access(path.c_str(), X_OK) == 0;
}

bool SendAllBlocking(int fd, const std::string& bytes, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error, where SIGPIPE would end the
        // whole test program.
        const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        // A full send buffer on a non-blocking descriptor: wait for room, then retry from the same
        // position.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFd(fd, POLLOUT, MsLeft(deadline)))
            continue;
        if (n < 0 && errno == EINTR)
            continue;
        return false;
    }
    return true;
}

// On failure *out keeps the bytes received so far. Asking for 0 bytes succeeds at once with an
// empty text.
bool ReadExactly(int fd, std::size_t n, std::string* out, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    out->clear();
    while (out->size() < n) {
        if (!WaitFd(fd, POLLIN, MsLeft(deadline)))
            return false;
        char buffer[4096];
        // Never asks for more than is still missing, so later bytes stay in the socket for the
        // next reader: for 5000 bytes it asks for at most 4096 first. MSG_DONTWAIT keeps recv from
        // blocking past the deadline if the poll was mistaken.
        const ssize_t got = recv(fd, buffer, std::min(sizeof buffer, n - out->size()), MSG_DONTWAIT);
        if (got > 0)
            out->append(buffer, static_cast<std::size_t>(got));
        else if (got == 0 || (errno != EAGAIN && errno != EINTR))
            return false;
    }
    return true;
}

// The peer announces its port on stdout, so "PORT 45123" gives 45123; text that is no number gives
// 0 and counts as failure. After a failure the child may still run until its Stop.
bool StartProxyPeer(Child& child, const std::vector<std::string>& options, unsigned short* port)
{
    std::vector<std::string> argv = {QNBE_PYTHON, std::string(QNBE_SOURCE_DIR) + "/tests/peer/proxypeer.py"};
    argv.insert(argv.end(), options.begin(), options.end());
    std::string text;
    if (!child.Start(argv) || !child.WaitForLine("PORT ", &text, 10000))
        return false;
    *port = static_cast<unsigned short>(std::atoi(text.c_str()));
    return *port != 0;
}

std::string ToHex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // The unsigned type matters: a negative char would index outside the digits. Byte 0xa5 gives
    // digits[10] and digits[5], "a5".
    for (unsigned char c : bytes) {
        hex.push_back(digits[c >> 4]);
        hex.push_back(digits[c & 15]);
    }
    return hex;
}

// Takes two digits at a time, so "0fa5" gives the bytes 0x0f and 0xa5, and a single digit left at
// the end is ignored. std::stoi throws on a pair that is no number, such as "zz".
std::string FromHex(const std::string& hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

} // namespace proxytest
