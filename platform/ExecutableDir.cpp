/*
 * Answers the program's folder from an override kept under one lock or, without one, from the
 * /proc/self/exe link, which is read anew on each call.
 */
#include "platform/ExecutableDir.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <mutex>

namespace {
std::mutex g_lock;
std::string g_override;
bool g_envRead = false;
}  // namespace

std::string GetExecutableDir()
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (!g_envRead) {
        g_envRead = true;
        if (const char* env = std::getenv("QNBE_EXE_DIR"); env && *env && g_override.empty()) {
            g_override = env;
            if (g_override.back() != '/')
                g_override += '/';
        }
    }
    if (!g_override.empty())
        return g_override;
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return "./";
    std::string exe(path, static_cast<std::size_t>(n));
    std::size_t slash = exe.rfind('/');
    // The cut keeps the slash, so "/opt/app/client" gives "/opt/app/".
    return slash == std::string::npos ? std::string("./") : exe.substr(0, slash + 1);
}

void SetExecutableDirOverride(const std::string& dir)
{
    std::lock_guard<std::mutex> guard(g_lock);
    // Marks the environment as already consulted, so a later lookup cannot bring QNBE_EXE_DIR back
    // after this call, even when dir is empty.
    g_envRead = true;
    g_override = dir;
    if (!g_override.empty() && g_override.back() != '/')
        g_override += '/';
}
