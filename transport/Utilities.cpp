/*
 * Independent helpers for text, paths, time and randomness that keep no state between calls.
 * MakeRandomId builds on two of the others: it draws bytes with FillRandomBytes and turns them
 * into text with BytesToHex. BytesToHex appends to its string, while PathCompose and GetModuleDir
 * replace what theirs held.
 */
#include "transport/Utilities.h"

#include "platform/Clock.h"
#include "platform/ExecutableDir.h"
#include "platform/Random.h"
#include "platform/Text.h"

#include <sys/stat.h>

#include <cstring>

void CopyText(char* destination, std::size_t destinationSize, const char* source, int length)
{
    if (!destination || !source || destinationSize == 0)
        return;
    if (length == -1) {
        const std::size_t n = GbkCutLength(source, std::strlen(source), destinationSize - 1);
        std::memcpy(destination, source, n);
        destination[n] = '\0';
        return;
    }
    if (length < 0)
        return;
    // With length 8, a 16-byte destination and the source "abc", limit is 8: three bytes are
    // copied, five zeros follow and the last eight bytes stay untouched.
    const std::size_t limit = static_cast<std::size_t>(length) < destinationSize ? length : destinationSize;
    const std::size_t n = strnlen(source, limit);
    std::memcpy(destination, source, n);
    std::memset(destination + n, 0, limit - n);
}

void PathCompose(std::string_view path, unsigned parts, std::string& output)
{
    // The output is cleared before the path is read, so path must not be a view into output.
    output.clear();
    std::string_view rest = path;
    std::string_view drive;
    if (rest.size() >= 2 && rest[1] == ':') {
        drive = rest.substr(0, 2);
        rest.remove_prefix(2);
    }
    const std::size_t slash = rest.find_last_of("\\/");
    std::string_view folder;
    if (slash != std::string_view::npos) {
        folder = rest.substr(0, slash + 1);
        rest.remove_prefix(slash + 1);
    }
    // The folder is already cut off, so a dot in a folder name cannot start the extension:
    // "C:\a.b\c.tar.gz" splits into "C:", "\a.b\", "c.tar" and ".gz".
    const std::size_t dot = rest.rfind('.');
    std::string_view name = rest;
    std::string_view extension;
    if (dot != std::string_view::npos) {
        name = rest.substr(0, dot);
        extension = rest.substr(dot);
    }
    if (parts & PATH_DRIVE)
        output += drive;
    if (parts & PATH_FOLDER)
        output += folder;
    if (parts & PATH_NAME)
        output += name;
    if (parts & PATH_EXTENSION)
        output += extension;
}

int FileExists(const std::string& path, int folderWanted)
{
    struct stat info {
    };
    // stat follows symbolic links, so a link to a folder counts as a folder and a dangling link
    // gives 0.
    if (path.empty() || stat(path.c_str(), &info) != 0)
        return 0;
    const bool isFolder = S_ISDIR(info.st_mode);
    return (folderWanted != 0) == isFolder ? 1 : 0;
}

int GetModuleDir(std::string& output)
{
    output = GetExecutableDir();
    if (output.empty() || output.back() != '/')
        output += '/';
    return 1;
}

void BytesToHex(const void* bytes, int n, std::string& text)
{
    static const char kDigits[] = "0123456789abcdef";
    if (!bytes || n <= 0)
        return;
    const auto* p = static_cast<const unsigned char*>(bytes);
    text.reserve(text.size() + 2 * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        text += kDigits[p[i] >> 4];
        text += kDigits[p[i] & 15];
    }
}

int GetLocalDateTime(int* date, int* time)
{
    // One clock reading serves both values, so they cannot fall on different sides of midnight.
    const LocalTime now = GetLocalTimeNow();
    if (date)
        *date = now.year * 10000 + now.month * 100 + now.day;
    if (time)
        *time = now.hour * 10000 + now.minute * 100 + now.second;
    return WeekdayOf(now.year, now.month, now.day);
}

int FillRandomBytes(void* buffer, std::size_t n)
{
    if (!buffer && n > 0)
        return 0;
    return GetRandomBytes(buffer, n) ? 1 : 0;
}

int MakeRandomId(std::string& text)
{
    if (!text.empty())
        return 0;
    unsigned char bytes[32];
    if (!FillRandomBytes(bytes, sizeof bytes))
        return 0;
    std::string hex;
    // The 32 bytes give 64 digits and the first 30 are kept, so the id rests on the first 15
    // bytes.
    BytesToHex(bytes, sizeof bytes, hex);
    text = hex.substr(0, kRandomIdLength);
    std::memset(bytes, 0, sizeof bytes);
    return 1;
}
