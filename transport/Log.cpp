/*
 * Appends stamped lines to a dated file, under one mutex that also guards the shared name and
 * flags. Public functions take the lock and then call helpers that expect it to be held; the mutex
 * is not recursive, so a helper must not call a public function. A line is assembled and cut as
 * GBK and converted to UTF-8 as a whole just before it is written.
 */
#include "transport/Log.h"

#include "platform/Clock.h"
#include "platform/Text.h"
#include "transport/Utilities.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

constexpr std::size_t kNameSize = 260;    // up to 259 bytes and the NUL
constexpr std::size_t kFormatSize = 4000; // up to 3999 bytes of formatted text
constexpr std::size_t kLineSize = 4096;
constexpr std::size_t kStampLength = 22; // "yyyy/mm/dd  hh:mm:ss  "

// The lock and the state are never destroyed, so that a thread still logging while the process exits finds them.
std::mutex& LogLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

struct LogState {
    char name[kNameSize];
    std::uint32_t flags;
};

LogState& State()
{
    // The initializer runs once, on first use, which is why logging works before LogInit.
    static LogState* state = [] {
        auto* s = new LogState{};
        std::snprintf(s->name, sizeof s->name, "%s", kLogDefaultName);
        s->flags = kLogDefaultFlags;
        return s;
    }();
    return *state;
}

std::string FilePathFor(const LogState& state, const LocalTime& now)
{
    // Only the log name is converted from GBK; the folder goes into the path as it comes.
    std::string dir;
    GetModuleDir(dir);
    char date[16];
    std::snprintf(date, sizeof date, "%04d%02d%02d", now.year, now.month, now.day);
    return dir + GbkToUtf8(state.name) + date + ".log";
}

// Builds and writes one line; the caller holds the lock.
void WriteLineLocked(const char* text)
{
    const LogState& state = State();
    if (!(state.flags & LOG_TO_FILE))
        return;
    // One clock reading serves both the stamp and the file name, so a line written around midnight
    // cannot land in the file of another day.
    const LocalTime now = GetLocalTimeNow();
    const bool crlf = (state.flags & LOG_APPEND_CRLF) != 0;
    // Space for the text after the stamp, line end and one spare byte: 4096 - 1 - 22 - 2 = 4071
    // bytes with CR LF, 4073 without.
    const std::size_t room = kLineSize - 1 - kStampLength - (crlf ? 2 : 0);
    const std::size_t length = text ? std::strlen(text) : 0;
    const std::size_t kept = GbkCutLength(text ? text : "", length, room);

    char line[kLineSize];
    int stamp = std::snprintf(line, sizeof line, "%04d/%02d/%02d  %02d:%02d:%02d  ", now.year, now.month, now.day,
                              now.hour, now.minute, now.second);
    // snprintf returns the length it wanted, so a five-digit year gives 23. Since `room` counts on
    // 22, a longer stamp would break the bound on the copy below.
    if (stamp < 0 || static_cast<std::size_t>(stamp) > kStampLength)
        return; // a clock that reports impossible fields
    std::size_t used = static_cast<std::size_t>(stamp);
    if (kept > 0)
        std::memcpy(line + used, text, kept);
    used += kept;
    if (crlf) {
        line[used++] = '\r';
        line[used++] = '\n';
    }
    const std::string bytes = GbkToUtf8(std::string_view(line, used));

    const std::string path = FilePathFor(state, now);
    // Binary append mode keeps the line end exactly as built above.
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (!file)
        return;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

} // namespace

void LogInit(const char* name, std::uint32_t flags)
{
    std::lock_guard<std::mutex> guard(LogLock());
    LogState& state = State();
    if (name)
        GbkCopyField(state.name, sizeof state.name, name);
    // Zero means "keep", so the flags cannot be cleared here. Passing LOG_APPEND_CRLF alone still
    // stops the writing, because the new value replaces LOG_TO_FILE too.
    if (flags != 0)
        state.flags = flags;
}

void LogTerm()
{
    std::lock_guard<std::mutex> guard(LogLock());
    LogState& state = State();
    GbkCopyField(state.name, sizeof state.name, kLogDefaultName);
    state.flags = kLogDefaultFlags;
}

void LogPrintf(const char* format, ...)
{
    if (!format)
        return;
    std::lock_guard<std::mutex> guard(LogLock());
    // One byte more than is kept, so that a cut can tell whether its last byte opens a character.
    char text[kFormatSize + 1];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0)
        return;
    // Output of 5000 bytes leaves 4000 in `text`, which are cut to 3999, or to 3998 if that cut
    // would split a two-byte character.
    text[GbkCutLength(text, std::strlen(text), kFormatSize - 1)] = '\0';
    WriteLineLocked(text);
}

void LogWriteLine(const char* text)
{
    std::lock_guard<std::mutex> guard(LogLock());
    WriteLineLocked(text);
}

std::string LogGetName()
{
    std::lock_guard<std::mutex> guard(LogLock());
    return State().name;
}

std::uint32_t LogGetFlags()
{
    std::lock_guard<std::mutex> guard(LogLock());
    return State().flags;
}

std::string LogGetFilePath()
{
    std::lock_guard<std::mutex> guard(LogLock());
    return FilePathFor(State(), GetLocalTimeNow());
}
