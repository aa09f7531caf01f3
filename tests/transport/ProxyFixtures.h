// Fixtures of the proxy tests: child processes started with an argument vector (never a shell) and stopped by
// their pid, a temp folder, free loopback ports, and plain blocking helpers for the far end of a tunnel.
#pragma once

#include <netinet/in.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace proxytest {

// A child process whose stdout can be read line by line; stopped (SIGTERM, then SIGKILL) and reaped by Stop or
// the destructor. Its stderr goes to `stderrPath` when given, else to /dev/null; its stdin is /dev/null, or a pipe
// kept open until Stop when `pipeStdin` (for peers that end when their input closes).
class Child
{
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { Stop(); }

    bool Start(const std::vector<std::string>& argv, const std::string& stderrPath = "", bool pipeStdout = true,
               bool pipeStdin = false);
    // The next line of its stdout within timeoutMs, without the newline; false at the time-out or its end.
    bool ReadLine(std::string* line, int timeoutMs);
    // Reads lines until one starts with `prefix`; gives the rest after the prefix.
    bool WaitForLine(const std::string& prefix, std::string* rest, int timeoutMs);
    bool Running();
    // Writes one line to its stdin (started with pipeStdin); false when it could not be written.
    bool Send(const std::string& line);
    void Stop();
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    int m_in = -1;
    std::string m_buffered;
};

// A fresh folder under /tmp, removed with everything in it by the destructor.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    bool Write(const std::string& name, const std::string& text, int mode = 0644) const;

private:
    std::string m_path;
};

// The IPv4 address 127.0.0.1:port (`port` in host order; 0 for any port).
sockaddr_in LoopbackAddress(unsigned short port = 0);
// A TCP port on 127.0.0.1 that was free a moment ago.
unsigned short FreeLoopbackPort();
// Listening sockets on 127.0.0.1 and ::1 with one free port, for targets that tests reach by the name "localhost":
// a daemon that resolves it tries ::1 first on a standard Debian machine, 127.0.0.1 first elsewhere. Where the
// machine has no IPv6, only 127.0.0.1 (and "localhost" has no IPv6 address there either).
class LoopbackListener
{
public:
    LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;
    ~LoopbackListener();
    // 0 when no port could be bound.
    unsigned short Port() const { return m_port; }
    // A connection accepted on either address within timeoutMs, or -1.
    int Accept(int timeoutMs);

private:
    int m_v4 = -1;
    int m_v6 = -1;
    unsigned short m_port = 0;
};

// Waits until something accepts connections on 127.0.0.1:port.
bool WaitForListener(unsigned short port, int timeoutMs);
// A user account: the one named, or the current user's for a null name; false when there is none.
struct UserEntry {
    std::string name;
    uid_t uid = 0;
    gid_t gid = 0;
};
bool LookUpUser(const char* name, UserEntry* out);
// Whether an executable exists at `path`.
bool HaveProgram(const std::string& path);

// Plain blocking helpers on a connected descriptor, bounded by timeoutMs.
bool SendAllBlocking(int fd, const std::string& bytes, int timeoutMs);
// Reads exactly `n` bytes.
bool ReadExactly(int fd, std::size_t n, std::string* out, int timeoutMs);

// The Python test peer tests/peer/proxypeer.py with the given options; its port in *port.
bool StartProxyPeer(Child& child, const std::vector<std::string>& options, unsigned short* port);

// Hex text of bytes, and bytes of hex text.
std::string ToHex(const std::string& bytes);
std::string FromHex(const std::string& hex);

} // namespace proxytest
