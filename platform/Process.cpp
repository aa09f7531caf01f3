/*
 * Starts child processes and answers where this program lies and what arguments it got. Each of
 * the three has a replacement kept under g_lock, which is looked at first; the system is asked
 * only when none is set. The lock is released before a hook or a system call runs.
 */
#include "platform/Process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

namespace {
std::mutex g_lock;
std::function<bool(const std::string&, const std::vector<std::string>&)> g_spawnHook;
std::string g_exeOverride;
// Optional because an empty command line is a valid override here, while an empty g_exeOverride
// means that none is set.
std::optional<std::string> g_commandLineOverride;

// The argv entries point into the caller's strings without copying, which works because those
// outlive the posix_spawn call. The list must end in a null pointer, hence the two extra places.
bool RealSpawn(const std::string& program, const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    if (posix_spawnattr_init(&attr) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    // No handles are inherited beyond the standard three, and the child starts with default signal handling
    // and an empty signal mask whatever this process has set up (SIGPIPE ignored, blocked signals).
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setsigmask(&attr, &none);
    // The two signal sets have no effect unless these flags are given.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = -1;
    // The error comes back as the return value, not through errno.
    int rc = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    // The child runs on its own; a background wait keeps it from lingering as a zombie while we live.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}
} // namespace

bool SpawnProcess(const std::string& program, const std::vector<std::string>& args)
{
    std::function<bool(const std::string&, const std::vector<std::string>&)> hook;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // Copied so that the hook runs without the lock and may itself call the functions here. It
        // is asked before the empty-path test, so it sees empty programs too.
        hook = g_spawnHook;
    }
    if (hook)
        return hook(program, args);
    if (program.empty())
        return false;
    return RealSpawn(program, args);
}

void SetSpawnHook(std::function<bool(const std::string&, const std::vector<std::string>&)> hook)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_spawnHook = std::move(hook);
}

std::string GetExecutablePath()
{
    {
        std::lock_guard<std::mutex> guard(g_lock);
        if (!g_exeOverride.empty())
            return g_exeOverride;
    }
    std::string path(256, '\0');
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
        if (n < 0)
            return {};
        // readlink cuts a long path without an error and adds no NUL. A result that fills the
        // buffer may therefore be cut, so it is read again with twice the room, 256 then 512 and
        // so on; a shorter one is complete.
        if (static_cast<std::size_t>(n) < path.size()) {
            path.resize(static_cast<std::size_t>(n));
            return path;
        }
        path.resize(path.size() * 2);
    }
}

void SetExecutablePathOverride(const std::string& path)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_exeOverride = path;
}

std::string GetCommandLine()
{
    {
        std::lock_guard<std::mutex> guard(g_lock);
        if (g_commandLineOverride)
            return *g_commandLineOverride;
    }
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // NUL-separated arguments; drop the program name and join the rest with one blank.
    std::size_t first = all.find('\0');
    // No NUL at all, as when the file can't be read, means there are no arguments to return.
    if (first == std::string::npos)
        return {};
    std::string rest = all.substr(first + 1);
    // The last argument has its own NUL, which would otherwise become a trailing blank. "prog",
    // "a" and "b c" give "a b c", so the borders between arguments are lost.
    if (!rest.empty() && rest.back() == '\0')
        rest.pop_back();
    for (char& c : rest)
        if (c == '\0')
            c = ' ';
    return rest;
}

void SetCommandLineOverride(std::optional<std::string> line)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_commandLineOverride = std::move(line);
}
