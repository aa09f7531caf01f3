/*
 * Resolves the platform's settings folder afresh on each call, so a changed environment shows at
 * once unless the locked override is set. The path and folder helpers share no state. Folder
 * operations take an error_code and report failure through their results.
 */
#include "platform/Folders.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace {
std::mutex g_lock;
std::string g_override;

std::string WithoutTrailingSlash(std::string dir)
{
    // The size test keeps the root "/" from becoming empty, while "/a//" becomes "/a".
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

std::string HomeDir()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    // pw and its strings point into entry and buffer, so the folder is copied into the result
    // before they go away.
    passwd entry{};
    passwd* pw = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &pw) == 0 && pw && pw->pw_dir && *pw->pw_dir)
        return pw->pw_dir;
    return "/tmp";
}
} // namespace

std::string GetSystemDir()
{
    {
        std::lock_guard<std::mutex> guard(g_lock);
        if (!g_override.empty())
            return g_override;
    }
    if (const char* dir = std::getenv("QNBE_SYSTEM_DIR"); dir && *dir)
        return WithoutTrailingSlash(dir);
    if (const char* dir = std::getenv("XDG_CONFIG_HOME"); dir && dir[0] == '/')
        return WithoutTrailingSlash(dir);
    return WithoutTrailingSlash(HomeDir()) + "/.config";
}

void SetSystemDirOverride(const std::string& dir)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_override = dir.empty() ? std::string() : WithoutTrailingSlash(dir);
}

std::string DirectoryOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool FolderExists(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

bool CreateFolder(const std::string& path)
{
    if (path.empty())
        return false;
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // Asks the disk instead of using the result of create_directories, which is false for a folder
    // that already existed.
    return FolderExists(path);
}

std::vector<std::string> ListSubfolders(const std::string& dir)
{
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // A separate code keeps an entry of unreadable type from ending the loop, which stops on
        // ec; that entry is just left out.
        std::error_code typeError;
        if (it->is_directory(typeError))
            names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}
