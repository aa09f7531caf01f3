#include "platform/AtomicFile.h"

#include "platform/Random.h"
#include "platform/Text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

std::string ErrnoText(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

bool WriteAll(int fd, const unsigned char* data, std::size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

bool WriteFileAtomically(const std::string& path, const void* data, std::size_t size, std::string* error)
{
    auto fail = [&](std::string why) {
        if (error)
            *error = std::move(why);
        return false;
    };
    if (path.empty() || path.back() == '/')
        return fail("no file name");
    std::size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);

    // A hidden name beside the target, unique through O_EXCL. It must fit where the target's name fits: a name of
    // up to 255 bytes plus the 18 bytes added here would not, so only the front of a long name is used.
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        unsigned char r[6] = {};
        if (!GetRandomBytes(r, sizeof r))
            std::memcpy(r, &attempt, sizeof attempt);
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%02x%02x%02x%02x%02x%02x", r[0], r[1], r[2], r[3], r[4], r[5]);
        temp = dir + "." + Utf8Cut(base, 200) + "." + suffix + ".tmp";
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return fail(ErrnoText("cannot create the file"));
    }
    if (fd < 0)
        return fail("cannot create the file");

    // The first step that fails names the reason; the file is closed whatever happened before.
    std::string why;
    struct stat st {
    };
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::fchmod(fd, st.st_mode & 07777) != 0)
        why = ErrnoText("cannot keep the file's mode");
    if (why.empty() && (!WriteAll(fd, static_cast<const unsigned char*>(data), size) || ::fsync(fd) != 0))
        why = ErrnoText("cannot write the file");
    if (::close(fd) != 0 && why.empty())
        why = ErrnoText("cannot write the file");
    if (why.empty() && ::rename(temp.c_str(), path.c_str()) != 0)
        why = ErrnoText("cannot replace the file");
    if (!why.empty()) {
        ::unlink(temp.c_str());
        return fail(why);
    }
    return true;
}
