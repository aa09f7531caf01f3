// The daily log: a process-wide log that appends one line per call to a text file named after the current day,
// in the executable's folder: <folder><name><yyyymmdd>.log, for instance "Game20240305.log". Each line is
// "yyyy/mm/dd  hh:mm:ss  " followed by the text, and CR LF when LOG_APPEND_CRLF is set. The texts are GBK like
// every text of the system; the file holds them as UTF-8.
//
// Each line opens the day's file, appends and closes it again, so another program may read or remove the file at
// any time and the first line of a new day starts a new file. A file that cannot be opened loses the line
// silently. One lock, living as long as the process, keeps lines of different threads apart; logging before
// LogInit or after LogTerm is safe and uses the default name and flags. The folder is GetModuleDir's, which tests
// point elsewhere with SetExecutableDirOverride. Callers never log keys, passwords or message contents.
#pragma once

#include <cstdint>
#include <string>

// Flag bits of the log; other bits have no effect.
inline constexpr std::uint32_t LOG_APPEND_CRLF = 0x8; // end each line with CR LF
inline constexpr std::uint32_t LOG_TO_FILE = 0x80000; // write lines to the file; without it nothing is written

// The name and flags in force until LogInit gives others.
inline constexpr const char* kLogDefaultName = "KSNLog";
inline constexpr std::uint32_t kLogDefaultFlags = 0x80008;

// Sets up the log: a name (GBK, cut to 259 bytes) replaces the log name, non-zero flags replace the flags.
void LogInit(const char* name = nullptr, std::uint32_t flags = 0);

// Ends the log set up by LogInit: the name and flags return to the defaults.
void LogTerm();

// Formats a line (cut after 3999 bytes, never inside a character) and writes it with LogWriteLine.
void LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes one line with the current local date and time when LOG_TO_FILE is set. A text too long for the 4096-byte
// line is cut on a character boundary.
void LogWriteLine(const char* text);

// The log's current name and flags.
std::string LogGetName();
std::uint32_t LogGetFlags();

// The file a line written now would go to.
std::string LogGetFilePath();
