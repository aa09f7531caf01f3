// PeerProcess: starts one of the Python test peers of tests/peer/, reads the port it prints ("PORT <n>" as its
// first line), collects the lines it reports afterwards (a reader thread keeps its output flowing, so a chatty peer
// never blocks on a full pipe), writes control lines to its standard input, and stops it by its pid. The peer stops by itself when its standard input closes or its lifetime ends; Stop closes the input,
// waits a little, and only then sends SIGTERM and SIGKILL to that one pid.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

class PeerProcess
{
public:
    PeerProcess() = default;
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;
    ~PeerProcess() { Stop(); }

    // Starts `script` (a path under the source tree, e.g. "tests/peer/gameserver.py") with the JSON `scriptText`
    // given as --script (when not empty) and extra arguments. True once the peer printed its port.
    bool Start(const std::string& script, const std::string& scriptText, std::vector<std::string> args = {},
               int lifetimeSec = 60)
    {
        if (!scriptText.empty()) {
            char path[] = "/tmp/qnbe-peer-XXXXXX";
            const int fd = mkstemp(path);
            if (fd < 0)
                return false;
            close(fd);
            m_scriptFile = path;
            std::ofstream(m_scriptFile) << scriptText;
            args.insert(args.begin(), {"--script", m_scriptFile});
        }
        args.insert(args.begin(), {QNBE_PYTHON, std::string(QNBE_SOURCE_DIR) + "/" + script});
        args.push_back("--lifetime");
        args.push_back(std::to_string(lifetimeSec));
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        m_in = in[1];
        m_out = out[0];
        if (rc != 0) {
            m_pid = -1;
            return false;
        }
        std::string first;
        if (!ReadLine(&first, 15000) || first.rfind("PORT ", 0) != 0)
            return false;
        m_port = std::atoi(first.c_str() + 5);
        m_reader = std::thread([this] { ReadAll(); });
        return m_port > 0;
    }

    int Port() const { return m_port; }
    pid_t Pid() const { return m_pid; }

    // Waits up to timeoutMs for a reported line that holds every one of `parts`, from line `*from` on (which is
    // advanced past the line found).
    bool WaitFor(std::initializer_list<std::string> parts, int timeoutMs = 5000, std::size_t* from = nullptr)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        std::size_t next = from ? *from : 0;
        auto found = [&] {
            for (; next < m_lines.size(); ++next) {
                bool all = true;
                for (const auto& p : parts)
                    all = all && m_lines[next].find(p) != std::string::npos;
                if (all)
                    return true;
            }
            return false;
        };
        if (!m_seen.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return found() || m_ended; }) ||
            next >= m_lines.size())
            return false;
        if (from)
            *from = next + 1;
        return true;
    }

    // Every line reported so far, after giving the peer waitMs more to report.
    std::vector<std::string> Lines(int waitMs = 0)
    {
        if (waitMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
        std::lock_guard<std::mutex> guard(m_lock);
        return m_lines;
    }

    // Sends one control line.
    bool Control(const std::string& line)
    {
        const std::string l = line + "\n";
        return m_in >= 0 && write(m_in, l.data(), l.size()) == static_cast<ssize_t>(l.size());
    }

    void Stop()
    {
        if (m_in >= 0)
            close(m_in);
        m_in = -1;
        if (m_pid > 0) {
            int status = 0;
            bool gone = false;
            for (int i = 0; i < 50 && !gone; ++i) {
                gone = waitpid(m_pid, &status, WNOHANG) == m_pid;
                if (!gone)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (!gone) {
                kill(m_pid, SIGTERM);
                for (int i = 0; i < 50 && !gone; ++i) {
                    gone = waitpid(m_pid, &status, WNOHANG) == m_pid;
                    if (!gone)
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            }
            if (!gone) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
            }
            m_pid = -1;
        }
        if (m_reader.joinable())
            m_reader.join();  // the pipe ends with the process
        if (m_out >= 0)
            close(m_out);
        m_out = -1;
        if (!m_scriptFile.empty())
            std::remove(m_scriptFile.c_str());
        m_scriptFile.clear();
    }

private:
    void ReadAll()
    {
        std::string line;
        while (ReadLine(&line, -1)) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_lines.push_back(line);
            m_seen.notify_all();
        }
        std::lock_guard<std::mutex> guard(m_lock);
        m_ended = true;
        m_seen.notify_all();
    }

    // Reads one line, waiting at most timeoutMs (negative: until the end of the output).
    bool ReadLine(std::string* line, int timeoutMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const auto nl = m_pending.find('\n');
            if (nl != std::string::npos) {
                *line = m_pending.substr(0, nl);
                m_pending.erase(0, nl + 1);
                return true;
            }
            if (m_out < 0)
                return false;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                     std::chrono::steady_clock::now());
            pollfd p{m_out, POLLIN, 0};
            const int wait = timeoutMs < 0 ? -1 : (left.count() > 0 ? static_cast<int>(left.count()) : 0);
            if (poll(&p, 1, wait) <= 0)
                return false;
            char buffer[4096];
            const ssize_t n = read(m_out, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            m_pending.append(buffer, static_cast<std::size_t>(n));
        }
    }

    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    int m_port = 0;
    std::string m_pending;
    std::string m_scriptFile;
    std::thread m_reader;
    std::mutex m_lock;
    std::condition_variable m_seen;
    std::vector<std::string> m_lines;
    bool m_ended = false;
};
