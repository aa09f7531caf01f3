#include "platform/IniFile.h"

#include "platform/AtomicFile.h"
#include "platform/Numbers.h"
#include "platform/Text.h"

#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The first "]" of a text that is a character of its own: the trail byte of a GBK double-byte character may
// have the same value (0x5D) and is no bracket, as the profile functions read the text as characters.
std::size_t FindCloseBracket(std::string_view s)
{
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (IsGbkLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size())
            ++i;
        else if (s[i] == ']')
            return i;
    }
    return std::string_view::npos;
}

// "[name]" lines: the name between the bracket and the first "]" (or the end), trimmed.
std::optional<std::string_view> SectionName(std::string_view line)
{
    line = Trim(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    line.remove_prefix(1);
    std::size_t close = FindCloseBracket(line);
    if (close != std::string_view::npos)
        line = line.substr(0, close);
    return Trim(line);
}

// "key=value" lines: key and value trimmed. Comments, headers and lines without "=" hold no key.
bool SplitKeyLine(std::string_view line, std::string_view& key, std::string_view& value)
{
    std::string_view t = Trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '[')
        return false;
    std::size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return false;
    key = Trim(t.substr(0, eq));
    value = Trim(t.substr(eq + 1));
    return !key.empty();
}

// The line ending a stored line carries ("\r\n", "\n", or none for a last line without one).
std::string EndOf(const std::string& line)
{
    if (line.empty() || line.back() != '\n')
        return {};
    return line.size() >= 2 && line[line.size() - 2] == '\r' ? "\r\n" : "\n";
}

bool HasLineBreak(std::string_view s)
{
    return s.find_first_of("\r\n") != std::string_view::npos;
}

std::string StripQuotes(std::string_view v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

std::mutex g_writeLock; // one read-modify-write at a time within the process

} // namespace

bool IniNamesEqual(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto c = static_cast<unsigned char>(a[i]);
        if (IsGbkLeadByte(c) && i + 1 < a.size()) {
            // A double-byte character: its trail byte may look like an ASCII letter but must match exactly.
            if (a[i] != b[i] || a[i + 1] != b[i + 1])
                return false;
            ++i;
            continue;
        }
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    }
    return true;
}

IniFile::IniFile(std::string path) : m_path(std::move(path)) {}

bool IniFile::Load()
{
    std::ifstream in(m_path, std::ios::binary);
    if (!in) {
        SetText({});
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    SetText(buffer.str());
    return true;
}

void IniFile::SetText(std::string_view text)
{
    // Each line keeps its own line ending, so a rewrite gives back every line it did not change byte for byte.
    m_lines.clear();
    m_eol = "\r\n";
    std::size_t nl = text.find('\n');
    if (nl != std::string_view::npos)
        m_eol = (nl > 0 && text[nl - 1] == '\r') ? "\r\n" : "\n";
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        m_lines.emplace_back(text.substr(start, next - start));
        start = next;
    }
}

std::string IniFile::Text() const
{
    std::string out;
    for (const std::string& line : m_lines)
        out += line;
    return out;
}

void IniFile::InsertLine(std::size_t at, std::string text)
{
    if (at == m_lines.size() && !m_lines.empty() && EndOf(m_lines.back()).empty()) {
        // The file ends without a line break: the old last line gets one, the new last line goes without.
        m_lines.back() += m_eol;
    } else {
        text += m_eol;
    }
    // at never exceeds the number of lines: callers insert before a line or at the end.
    // cppcheck-suppress containerOutOfBounds
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(text));
}

bool IniFile::Save() const
{
    if (m_path.empty())
        return false;
    const std::string text = Text();
    return WriteFileAtomically(m_path, text.data(), text.size());
}

std::optional<IniFile::Span> IniFile::FindSection(std::string_view section) const
{
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        auto name = SectionName(m_lines[i]);
        if (!name || !IniNamesEqual(*name, section))
            continue;
        std::size_t end = i + 1;
        while (end < m_lines.size() && !SectionName(m_lines[end]))
            ++end;
        return Span{i, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> IniFile::FindKeyLine(const Span& span, std::string_view key) const
{
    for (std::size_t i = span.header + 1; i < span.end; ++i) {
        std::string_view k, v;
        if (SplitKeyLine(m_lines[i], k, v) && IniNamesEqual(k, key))
            return i;
    }
    return std::nullopt;
}

std::optional<std::string> IniFile::Find(std::string_view section, std::string_view key) const
{
    auto span = FindSection(section);
    if (!span)
        return std::nullopt;
    auto line = FindKeyLine(*span, key);
    if (!line)
        return std::nullopt;
    std::string_view k, v;
    SplitKeyLine(m_lines[*line], k, v);
    return std::string(v);
}

std::string IniFile::GetString(std::string_view section, std::string_view key, std::string_view def) const
{
    if (auto value = Find(section, key))
        return StripQuotes(*value);
    while (!def.empty() && def.back() == ' ')
        def.remove_suffix(1);
    return std::string(def);
}

int IniFile::GetInt(std::string_view section, std::string_view key, int def) const
{
    // As GetPrivateProfileInt, which reads the string first: a value that reads as empty (also "" in quotes)
    // gives the default.
    auto value = Find(section, key);
    if (!value)
        return def;
    const std::string text = StripQuotes(*value);
    return text.empty() ? def : ParseIntSaturated(text);
}

bool IniFile::SetString(std::string_view section, std::string_view key, std::string_view value)
{
    section = Trim(section);
    key = Trim(key);
    if (section.empty() || key.empty() || HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) ||
        FindCloseBracket(section) != std::string_view::npos || key.find('=') != std::string_view::npos ||
        key.front() == ';' || key.front() == '[')
        return false;
    auto span = FindSection(section);
    if (!span) {
        if (!m_lines.empty() && !Trim(m_lines.back()).empty())
            InsertLine(m_lines.size(), std::string());
        InsertLine(m_lines.size(), "[" + std::string(section) + "]");
        InsertLine(m_lines.size(), std::string(key) + "=" + std::string(value));
        return true;
    }
    if (auto line = FindKeyLine(*span, key)) {
        // Keep the key as the file spells it; only the value changes.
        std::string_view k, v;
        SplitKeyLine(m_lines[*line], k, v);
        const std::string end = EndOf(m_lines[*line]);
        m_lines[*line] = std::string(k) + "=" + std::string(value) + end;
        return true;
    }
    std::size_t at = span->end;
    while (at > span->header + 1 && Trim(m_lines[at - 1]).empty())
        --at;
    InsertLine(at, std::string(key) + "=" + std::string(value));
    return true;
}

bool IniFile::DeleteKey(std::string_view section, std::string_view key)
{
    auto span = FindSection(section);
    if (!span)
        return false;
    auto line = FindKeyLine(*span, key);
    if (!line)
        return false;
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(*line));
    return true;
}

bool IniFile::DeleteSection(std::string_view section)
{
    auto span = FindSection(section);
    if (!span)
        return false;
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(span->header),
                  m_lines.begin() + static_cast<std::ptrdiff_t>(span->end));
    return true;
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view def,
                                    const std::string& path)
{
    IniFile ini(path);
    ini.Load();
    return ini.GetString(section, key, def);
}

std::size_t GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view def, char* buffer,
                                    std::size_t size, const std::string& path)
{
    if (!buffer || size == 0)
        return 0;
    const std::string value = GetPrivateProfileString(section, key, def, path);
    std::size_t n = GbkCutLength(value.data(), value.size(), size - 1);
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return n;
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int def, const std::string& path)
{
    IniFile ini(path);
    ini.Load();
    return ini.GetInt(section, key, def);
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value, const std::string& path)
{
    if (!section || path.empty())
        return false;
    std::lock_guard<std::mutex> guard(g_writeLock);
    IniFile ini(path);
    ini.Load();
    bool changed;
    if (!key)
        changed = ini.DeleteSection(section);
    else if (!value)
        changed = ini.DeleteKey(section, key);
    else if (!ini.SetString(section, key, value))
        return false;
    else
        changed = true;
    // Deleting what is not there succeeds without touching the file, as on Windows.
    return changed ? ini.Save() : true;
}
