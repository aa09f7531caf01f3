#include "platform/IniFile.h"

#include "TempFolder.h"
#include "platform/Numbers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <cstring>

namespace {

// A file as the lobby or an editor may leave it: CR LF, comments, odd spacing, letter case, duplicates.
const char kSample[] = "; platform settings\r\n"
                       "orphan=before any section\r\n"
                       "[SYSTEM]\r\n"
                       "ExePath = /opt/platform/lobby \r\n"
                       "UniqueID=abc\r\n"
                       "uniqueid=second match\r\n"
                       "Quoted=\"  spaced  \"\r\n"
                       "Single='x'\r\n"
                       "Mixed=\"x'\r\n"
                       "Lone=\"\r\n"
                       "Empty=\r\n"
                       "NoEquals\r\n"
                       ";Commented=1\r\n"
                       "[ Proxy ]\r\n"
                       "Port=1080\r\n"
                       "Neg=-12abc\r\n"
                       "Big=99999999999\r\n"
                       "Word=abc\r\n"
                       "\r\n"
                       "[system]\r\n"
                       "Other=in the second SYSTEM section\r\n"
                       "[\xC6\xE5\xC6\xD7]\r\n"
                       "\xC1\x41=gbk key\r\n"
                       "[\x81\x5D]\r\n" // one GBK character whose trail byte is the code of "]"
                       "k=bracket trail\r\n";

struct ReadCase {
    const char* section;
    const char* key;
    const char* def;
    const char* want;
};

TEST(IniFile, ReadsAsTheWindowsProfileFunctions)
{
    TempFolder dir;
    const std::string path = dir.Write("sample.ini", kSample);
    const ReadCase cases[] = {
        {"SYSTEM", "ExePath", "", "/opt/platform/lobby"}, // blanks around key and value trimmed
        {"system", "EXEPATH", "", "/opt/platform/lobby"}, // names without regard to case
        {"SYSTEM", "UniqueID", "", "abc"},                // the first matching key wins
        {"SYSTEM", "Quoted", "", "  spaced  "},           // matching quotes removed, inner blanks kept
        {"SYSTEM", "Single", "", "x"},
        {"SYSTEM", "Mixed", "", "\"x'"}, // quotes that do not match stay
        {"SYSTEM", "Lone", "", "\""},
        {"SYSTEM", "Empty", "dflt", ""},         // present but empty: empty, not the default
        {"SYSTEM", "NoEquals", "dflt", "dflt"},  // a line without "=" holds no key
        {"SYSTEM", "Commented", "dflt", "dflt"}, // neither does a comment
        {"SYSTEM", "orphan", "dflt", "dflt"},    // nor a line before the first section
        {"SYSTEM", "Other", "dflt", "dflt"},     // the first matching section wins
        {"PROXY", "Port", "", "1080"},           // "[ Proxy ]" is section "Proxy"
        {"SYSTEM", "Missing", "def  ", "def"},   // the default loses its trailing blanks
        {"Nowhere", "Port", "  d", "  d"},
        {"\xC6\xE5\xC6\xD7", "\xC1\x41", "", "gbk key"}, // GBK names compare byte for byte...
        {"\xC6\xE5\xC6\xD7", "\xC1\x61", "no", "no"},    // ...a trail byte "A" is no letter
        {"\x81\x5D", "k", "", "bracket trail"},          // ...and a trail byte "]" closes no section
        {"\x81", "k", "no", "no"},
    };
    IniFile ini(path);
    ASSERT_TRUE(ini.Load());
    for (const ReadCase& c : cases) {
        EXPECT_EQ(ini.GetString(c.section, c.key, c.def), c.want) << c.section << "/" << c.key;
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, c.def, path), c.want) << c.section << "/" << c.key;
    }
    EXPECT_EQ(GetPrivateProfileString("SYSTEM", "ExePath", "missing file", dir / "none.ini"), "missing file");
}

TEST(IniFile, NumbersAsGetPrivateProfileInt)
{
    TempFolder dir;
    const std::string path = dir.Write("sample.ini", kSample);
    EXPECT_EQ(GetPrivateProfileInt("Proxy", "Port", 7, path), 1080);
    EXPECT_EQ(GetPrivateProfileInt("Proxy", "Neg", 7, path), -12);
    EXPECT_EQ(GetPrivateProfileInt("Proxy", "Big", 7, path), INT_MAX); // saturated, not overflowed
    EXPECT_EQ(GetPrivateProfileInt("Proxy", "Word", 7, path), 0);      // text that is no number
    EXPECT_EQ(GetPrivateProfileInt("SYSTEM", "Empty", 7, path), 7);    // empty value: the default
    EXPECT_EQ(GetPrivateProfileInt("Proxy", "Missing", 7, path), 7);
    EXPECT_EQ(GetPrivateProfileInt("SYSTEM", "Single", 7, path), 0);

    // The number is read from the value as GetPrivateProfileString gives it: quotes first, then emptiness.
    const std::string quoted = dir.Write("quoted.ini", "[N]\r\n"
                                                       "Empty2=\"\"\r\n"
                                                       "Empty1=''\r\n"
                                                       "Spaced=\" 12 \"\r\n"
                                                       "Half=\"5\r\n");
    struct Case {
        const char* key;
        int want;
    };
    for (Case c : {Case{"Empty2", 7}, {"Empty1", 7}, {"Spaced", 12}, {"Half", 0}})
        EXPECT_EQ(GetPrivateProfileInt("N", c.key, 7, quoted), c.want) << c.key;
}

TEST(IniFile, ParseIntSaturatedReadsLikeAtoiWithoutOverflow)
{
    struct Case {
        const char* text;
        int want;
    };
    for (Case c : {Case{"42", 42},
                   {"  -7x", -7},
                   {"+3", 3},
                   {"x1", 0},
                   {"", 0},
                   {"-", 0},
                   {"2147483647", INT_MAX},
                   {"2147483648", INT_MAX},
                   {"-2147483648", INT_MIN},
                   {"-99999999999999999999", INT_MIN},
                   {"\t\n12", 12}})
        EXPECT_EQ(ParseIntSaturated(c.text), c.want) << c.text;
}

TEST(IniFile, BufferReadsAreCutAndTerminatedOnACharacterBoundary)
{
    TempFolder dir;
    const std::string path = dir.Write("t.ini", "[S]\nK=ab\xC1\xBD"
                                                "cd\n");
    char buffer[8];
    struct Case {
        std::size_t size;
        const char* want;
    };
    for (Case c : {Case{1, ""},
                   {3, "ab"},
                   {4, "ab"},
                   {5, "ab\xC1\xBD"},
                   {8, "ab\xC1\xBD"
                       "cd"}}) {
        std::memset(buffer, 'x', sizeof buffer);
        std::size_t n = GetPrivateProfileString("S", "K", "", buffer, c.size, path);
        EXPECT_STREQ(buffer, c.want) << c.size;
        EXPECT_EQ(n, std::strlen(c.want));
    }
    EXPECT_EQ(GetPrivateProfileString("S", "K", "", buffer, 0, path), 0u);
    EXPECT_EQ(buffer[0], 'a'); // a zero-sized buffer is not touched
}

TEST(IniFile, WritesInPlaceAndKeepsEveryOtherLine)
{
    TempFolder dir;
    const std::string path = dir.Write("w.ini", "; head comment\r\n[A]\r\nkey=1\r\n; note\r\nother = 2\r\n\r\n"
                                                "[B]\r\nx=y\r\n");
    EXPECT_TRUE(WritePrivateProfileString("a", "KEY", "new", path));    // value replaced in place
    EXPECT_TRUE(WritePrivateProfileString("A", "added", "3", path));    // behind the section's last line
    EXPECT_TRUE(WritePrivateProfileString("C", "k", "\xC1\xBD", path)); // a new section at the end
    EXPECT_EQ(dir.Read("w.ini"), "; head comment\r\n[A]\r\nkey=new\r\n; note\r\nother = 2\r\nadded=3\r\n\r\n"
                                 "[B]\r\nx=y\r\n\r\n[C]\r\nk=\xC1\xBD\r\n");
    EXPECT_EQ(GetPrivateProfileString("C", "K", "", path), "\xC1\xBD"); // a read sees the write

    EXPECT_TRUE(WritePrivateProfileString("A", "other", nullptr, path)); // null value: delete the key
    EXPECT_TRUE(WritePrivateProfileString("B", nullptr, nullptr, path)); // null key: delete the section
    EXPECT_TRUE(WritePrivateProfileString("B", "gone", nullptr, path));  // deleting nothing is fine
    EXPECT_EQ(dir.Read("w.ini"), "; head comment\r\n[A]\r\nkey=new\r\n; note\r\nadded=3\r\n\r\n"
                                 "[C]\r\nk=\xC1\xBD\r\n");
}

TEST(IniFile, NewFilesAndLineEndings)
{
    TempFolder dir;
    EXPECT_TRUE(WritePrivateProfileString("SYSTEM", "UniqueID", "0123", dir / "new.ini"));
    EXPECT_EQ(dir.Read("new.ini"), "[SYSTEM]\r\nUniqueID=0123\r\n");

    dir.Write("lf.ini", "[S]\nk=v"); // LF endings and no final line break are kept
    EXPECT_TRUE(WritePrivateProfileString("S", "k2", "w", dir / "lf.ini"));
    EXPECT_EQ(dir.Read("lf.ini"), "[S]\nk=v\nk2=w");

    // Mixed endings: every line keeps its own, new lines take the first line's.
    dir.Write("mixed.ini", "[S]\r\nk=v\nodd=\r\r\n[T]\nz=1");
    EXPECT_TRUE(WritePrivateProfileString("S", "k", "w", dir / "mixed.ini"));
    EXPECT_TRUE(WritePrivateProfileString("S", "n", "1", dir / "mixed.ini"));
    EXPECT_EQ(dir.Read("mixed.ini"), "[S]\r\nk=w\nodd=\r\r\nn=1\r\n[T]\nz=1");

    // No folder is created, and a failed write says so.
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", dir / "missing/x.ini"));
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", ""));
}

TEST(IniFile, WritesSectionNamesWhoseTrailByteLooksLikeABracket)
{
    TempFolder dir;
    EXPECT_TRUE(WritePrivateProfileString("\x81\x5D", "k", "1", dir / "g.ini"));
    EXPECT_TRUE(WritePrivateProfileString("\x81\x5D", "k", "2", dir / "g.ini")); // found again: in place
    EXPECT_EQ(dir.Read("g.ini"), "[\x81\x5D]\r\nk=2\r\n");
    EXPECT_EQ(GetPrivateProfileInt("\x81\x5D", "k", 0, dir / "g.ini"), 2);
}

TEST(IniFile, RefusesTextsThatWouldCorruptTheFile)
{
    TempFolder dir;
    const std::string path = dir.Write("r.ini", "[S]\r\nk=v\r\n");
    for (auto [s, k, v] : {std::tuple{"S", "k", "a\r\n[X]"},
                           {"S", "a\nb", "v"},
                           {"S]", "k", "v"},
                           {"S", "a=b", "v"},
                           {"", "k", "v"},
                           {"S", "", "v"},
                           {"S", ";k", "v"}})
        EXPECT_FALSE(WritePrivateProfileString(s, k, v, path)) << k << " " << v;
    EXPECT_EQ(dir.Read("r.ini"), "[S]\r\nk=v\r\n");
}

TEST(IniFile, SaveReplacesTheFileWholeAndKeepsItsMode)
{
    TempFolder dir;
    const std::string path = dir.Write("m.ini", "[S]\nk=v\n");
    chmod(path.c_str(), 0640);
    IniFile ini(path);
    ASSERT_TRUE(ini.Load());
    ASSERT_TRUE(ini.SetString("S", "k", "w"));
    ASSERT_TRUE(ini.Save());
    struct stat st {
    };
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(dir.Read("m.ini"), "[S]\nk=w\n");
    // Only the file itself is left: the temporary file was renamed over it.
    int entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.Path()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

} // namespace
