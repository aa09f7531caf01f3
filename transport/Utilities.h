// Small utilities shared by the transport and the framework: a bounded text copy, path splitting, a file or
// folder test, the executable's folder, bytes as hexadecimal text, the local date and time as two integers,
// random bytes and a random text id.
//
// Every operation writes only inside storage whose size it knows: fixed buffers come with their size, everything
// else is a std::string.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Part bits of PathCompose.
inline constexpr unsigned PATH_DRIVE = 1;     // "C:"
inline constexpr unsigned PATH_FOLDER = 2;    // the folder with its trailing separator
inline constexpr unsigned PATH_NAME = 4;      // the file name without its extension
inline constexpr unsigned PATH_EXTENSION = 8; // the extension with its dot

// Copies `source` into `destination` of `destinationSize` bytes. Nothing happens when either is missing or the
// size is 0. Length -1 copies the whole text with its NUL, cut to destinationSize - 1 bytes on a character
// boundary. Any other length copies at most that many bytes (and never more than destinationSize): a shorter
// source is followed by zero bytes up to the length, a source as long or longer gets no NUL (the form of fixed
// wire fields). Other negative lengths copy nothing.
void CopyText(char* destination, std::size_t destinationSize, const char* source, int length);

// Splits `path` into drive, folder, name and extension by the Windows rules (a drive is a letter and ":"; both
// "\" and "/" separate folders; the extension starts at the last dot of the name) and sets `output` to the
// concatenation of the parts chosen by PATH_* bits.
void PathCompose(std::string_view path, unsigned parts, std::string& output);

// 1 when `path` exists and is not a folder (folderWanted 0), or exists and is a folder (otherwise); 0 for any
// path that cannot be looked up.
int FileExists(const std::string& path, int folderWanted);

// Sets `output` to the folder of the running executable, ending in "/". Always 1.
int GetModuleDir(std::string& output);

// Appends two lowercase hexadecimal digits per byte to `text`; n of 0 or less appends nothing.
void BytesToHex(const void* bytes, int n, std::string& text);

// The local date as year * 10000 + month * 100 + day and the time as hour * 10000 + minute * 100 + second (either
// pointer may be null); the result is the day of the week, 0 for Sunday.
int GetLocalDateTime(int* date, int* time);

// Fills `n` bytes with random bytes from the kernel: 1, or 0 when none could be had (the bytes are then undefined).
int FillRandomBytes(void* buffer, std::size_t n);

// Length of the ids MakeRandomId writes.
inline constexpr std::size_t kRandomIdLength = 30;

// Gives an empty `text` a new random id of 30 lowercase hexadecimal digits: 1. A text that is not empty is left as
// it is (0); when no random bytes could be had the text stays empty (0).
int MakeRandomId(std::string& text);
