// INI files with the semantics of the Windows private-profile functions, which the platform's other programs
// (the lobby) share with the client. A file is kept as its lines, so a write changes only the line it must and
// keeps every other line, comment and the order; saving goes through a temporary file and a rename, so another
// process never reads a half-written file.
//
// Reading: section and key names match without regard to ASCII letter case (GBK double-byte characters compare
// exactly), the first matching section and the first matching key in it win, key and value are trimmed of blanks,
// lines before the first section and lines without "=" or starting with ";" hold no key, a value enclosed in
// matching double or single quotes loses them. Values are bytes: GBK where they are shown, file-system paths
// where they name a file; nothing is converted.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class IniFile
{
public:
    IniFile() = default;
    explicit IniFile(std::string path);

    // Reads the file; a missing or unreadable file reads as an empty one (the result is then false).
    bool Load();

    // Takes the lines of a text as Load takes those of the file.
    void SetText(std::string_view text);

    // Writes the lines back: a temporary file beside the target, then a rename. False when that failed (the
    // folder missing or not writable); the file is then unchanged.
    bool Save() const;

    const std::string& Path() const { return m_path; }

    // The value of a key as written in the file (trimmed, quotes kept), or none.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;

    // The value with enclosing quotes removed, or the default with its trailing blanks removed.
    std::string GetString(std::string_view section, std::string_view key, std::string_view def) const;

    // The leading decimal number of the value (blanks and a sign allowed, saturated to the int range, text that is
    // no number gives 0); a missing key or a value that reads as empty (also "" in quotes) gives the default.
    int GetInt(std::string_view section, std::string_view key, int def) const;

    // Sets a key: its line is replaced in place, a new key goes behind the last line of its section, a new
    // section goes to the end of the file. False (nothing changed) when a name is empty or any text holds a line
    // break or a name holds "=" or "]", which would corrupt the file.
    bool SetString(std::string_view section, std::string_view key, std::string_view value);

    // Removes the first matching key line; true when one was removed.
    bool DeleteKey(std::string_view section, std::string_view key);

    // Removes the first matching section with all its lines; true when one was removed.
    bool DeleteSection(std::string_view section);

    // The file's text as Save would write it.
    std::string Text() const;

private:
    struct Span {
        std::size_t header; // line of "[name]"
        std::size_t end;    // first line after the section
    };
    std::optional<Span> FindSection(std::string_view section) const;
    std::optional<std::size_t> FindKeyLine(const Span& span, std::string_view key) const;
    void InsertLine(std::size_t at, std::string text);

    std::string m_path;
    std::vector<std::string> m_lines; // each with its own line ending
    std::string m_eol = "\r\n";       // ending of new lines: the file's first (CR LF for a new file, as Windows writes)
};

// Compares two names as the profile functions do: ASCII letters without regard to case, GBK characters exactly.
bool IniNamesEqual(std::string_view a, std::string_view b);

// The value of a key of an INI file (quotes removed), or the default (trailing blanks removed). The whole value,
// never cut.
std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view def,
                                    const std::string& path);

// The same into a caller's buffer of `size` bytes: cut to at most size-1 bytes without splitting a GBK
// character and always terminated. Returns the number of bytes copied (0 when size is 0).
std::size_t GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view def, char* buffer,
                                    std::size_t size, const std::string& path);

// The number of a key (IniFile::GetInt).
int GetPrivateProfileInt(std::string_view section, std::string_view key, int def, const std::string& path);

// Writes a key: a null value deletes the key, a null key deletes the whole section. Creates the file when
// missing (not its folder). Returns false when the file could not be written or the texts are unusable.
bool WritePrivateProfileString(const char* section, const char* key, const char* value, const std::string& path);
