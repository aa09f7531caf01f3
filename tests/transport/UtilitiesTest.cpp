/*
 * Checks the small helpers for bounded text copies, path splitting, file checks, hex text, local
 * time and random ids. Larger sets of cases sit in tables, with the inputs in the failure message
 * so that a failing row can be found. Outputs are often filled with a marker first, which shows
 * whether a call wrote, replaced or left them alone. Tests that replace the clock, the random
 * source or the executable folder hand over an empty value at the end, so that their substitute
 * does not reach later tests.
 */
#include "transport/Utilities.h"

#include "platform/Clock.h"
#include "platform/ExecutableDir.h"
#include "platform/Random.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

// The counted form keeps NUL bytes, which a plain C-string conversion would stop at.
std::string Bytes(const char* p, std::size_t n)
{
    return std::string(p, n);
}

} // namespace

// A length of -1 copies the whole text with a terminating NUL. A length of 0 or -2 writes nothing,
// and a positive length fills exactly that many bytes, limited by the destination size.
TEST(CopyText, BoundedForms)
{
    struct Case {
        const char* source;
        int length;
        std::size_t size;    // destination size
        std::string written; // the first `size` bytes of the destination afterwards (rest stays '#')
    };
    // Expected texts carry their byte count because of the NULs inside them. For "abc" with length
    // 20 and size 5, the length is cut to 5: three letters, then two NULs.
    const Case cases[] = {
        {"abc", -1, 8, std::string("abc\0####", 8)},
        {"abcdefghij", -1, 4, std::string("abc\0", 4)}, // the whole-text form is cut and terminated
        {"abc", 6, 8, std::string("abc\0\0\0##", 8)},   // a shorter source is zero-filled to the length
        {"abcdef", 3, 8, std::string("abc#####", 8)},   // as long or longer: no NUL
        {"abc", 3, 8, std::string("abc#####", 8)},
        {"abc", 20, 5, std::string("abc\0\0", 5)}, // never beyond the destination size
        {"abcdefgh", 20, 5, std::string("abcde", 5)},
        {"abc", 0, 8, std::string("########", 8)},
        {"abc", -2, 8, std::string("########", 8)},
    };
    for (const Case& c : cases) {
        char dest[16];
        // The marker tells untouched bytes from written NULs. The array is larger than the largest
        // size in the table, so a small overrun lands in it and is found by the loop below.
        std::memset(dest, '#', sizeof dest);
        CopyText(dest, c.size, c.source, c.length);
        EXPECT_EQ(Bytes(dest, c.size), c.written) << c.source << " " << c.length << " " << c.size;
        for (std::size_t i = c.size; i < sizeof dest; ++i)
            ASSERT_EQ(dest[i], '#') << "wrote past the destination at " << i;
    }
}

// A null destination, a null source and a size of 0 must each leave everything as it was.
TEST(CopyText, MissingArgumentsAndCharacterBoundaries)
{
    char dest[8] = "keep";
    CopyText(nullptr, 8, "abc", -1);
    CopyText(dest, sizeof dest, nullptr, -1);
    CopyText(dest, 0, "abc", -1);
    EXPECT_STREQ(dest, "keep");

    // "ab" then a double-byte character: a 4-byte destination holds "ab" and the NUL, not half the character.
    const std::string text = "ab" + Gbk(u8"车");
    // The text is 2 + 2 = 4 bytes and would need 5 with its NUL. A plain cut after 3 bytes would
    // keep the first half of the character.
    char small[4];
    CopyText(small, sizeof small, text.c_str(), -1);
    EXPECT_STREQ(small, "ab");
}

TEST(PathCompose, WindowsAndPosixPaths)
{
    struct Case {
        const char* path;
        unsigned parts;
        const char* output;
    };
    // The folder part keeps its last separator and the drive part its colon, so joined parts give
    // back the original text. Both slash kinds separate folders. A name that starts with its only
    // dot is all extension, as the .config rows show.
    const Case cases[] = {
        {"C:\\a\\b.txt", PATH_DRIVE | PATH_FOLDER, "C:\\a\\"},
        {"C:\\a\\b.txt", PATH_NAME | PATH_EXTENSION, "b.txt"},
        {"C:\\a\\b.txt", PATH_DRIVE, "C:"},
        {"C:\\a\\b.txt", PATH_EXTENSION, ".txt"},
        {"C:\\a\\b.txt", 15, "C:\\a\\b.txt"},
        {"C:\\a\\b.txt", 0, ""},
        {"C:b.txt", PATH_DRIVE | PATH_NAME, "C:b"},
        {"C:/x/y/z.tar.gz", PATH_FOLDER | PATH_NAME, "/x/y/z.tar"}, // the extension is the last dot's
        {"\\\\host\\share\\f", PATH_FOLDER, "\\\\host\\share\\"},
        {"/usr/lib/qnbe/qnbe", PATH_DRIVE | PATH_FOLDER, "/usr/lib/qnbe/"},
        {"/usr/lib/qnbe/qnbe", PATH_NAME, "qnbe"},
        {"/usr/lib/qnbe/qnbe", PATH_EXTENSION, ""},
        {"/home/u/.config", PATH_NAME | PATH_EXTENSION, ".config"},
        {"/home/u/.config", PATH_EXTENSION, ".config"},
        {"/a.b/c", PATH_EXTENSION, ""}, // a dot in a folder is no extension
        {"/a.b/c", PATH_FOLDER, "/a.b/"},
        {"mixed\\sep/name.ini", PATH_FOLDER, "mixed\\sep/"},
        {"name.ini", PATH_FOLDER, ""},
        {"", 15, ""},
        {"/dir/", PATH_FOLDER | PATH_NAME, "/dir/"},
    };
    for (const Case& c : cases) {
        // Old content must be replaced, also in the rows that expect an empty result.
        std::string out = "stale";
        PathCompose(c.path, c.parts, out);
        EXPECT_EQ(out, c.output) << c.path << " parts " << c.parts;
    }
    // Paths longer than the desktop's 259 characters are split, not overrun.
    const std::string longPath = "/" + std::string(600, 'd') + "/file.log";
    // The path has 1 + 600 + 9 = 610 characters.
    std::string out;
    PathCompose(longPath, PATH_NAME | PATH_EXTENSION, out);
    EXPECT_EQ(out, "file.log");
}

// The second argument selects the kind: 0 asks for a file, 1 for a folder. An existing path of the
// other kind gives 0, just like a missing one.
TEST(FileExists, FilesAndFolders)
{
    char pattern[] = "/tmp/qnbe-exists-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string file = dir + "/f.txt";
    // The unnamed stream is destroyed at the end of the statement, so the file is written and
    // closed before the checks.
    std::ofstream(file) << "x";
    EXPECT_EQ(FileExists(file, 0), 1);
    EXPECT_EQ(FileExists(file, 1), 0);
    EXPECT_EQ(FileExists(dir, 0), 0);
    EXPECT_EQ(FileExists(dir, 1), 1);
    EXPECT_EQ(FileExists(dir + "/missing", 0), 0);
    EXPECT_EQ(FileExists(dir + "/missing", 1), 0);
    EXPECT_EQ(FileExists("", 0), 0);
    // The file goes first, since rmdir removes only an empty folder.
    std::remove(file.c_str());
    rmdir(dir.c_str());
}

TEST(GetModuleDir, ExecutableFolderWithSlash)
{
    std::string dir;
    EXPECT_EQ(GetModuleDir(dir), 1);
    // Must stop the test here, because back() on an empty string is undefined.
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_EQ(FileExists(dir, 1), 1);
    // The override is given without a final slash and must come back with one. The test does not
    // create this folder.
    SetExecutableDirOverride("/tmp/somewhere");
    GetModuleDir(dir);
    EXPECT_EQ(dir, "/tmp/somewhere/");
    SetExecutableDirOverride("");
}

TEST(BytesToHex, AppendsLowercasePairs)
{
    // 0x00 and 0x0f show that leading zeros are kept, so each byte gives two digits.
    const unsigned char bytes[] = {0x00, 0x0f, 0xa5, 0xff};
    std::string text = "id:";
    BytesToHex(bytes, 4, text);
    EXPECT_EQ(text, "id:000fa5ff");
    // A count of 0, a negative count and a null pointer must add nothing to the text already
    // there.
    BytesToHex(bytes, 0, text);
    BytesToHex(bytes, -3, text);
    BytesToHex(nullptr, 4, text);
    EXPECT_EQ(text, "id:000fa5ff");
}

// Date and time are packed as decimal digits: 2024 * 10000 + 3 * 100 + 5 = 20240305, and 7:08:09
// gives 70809 without a leading zero. Weekdays count from Sunday as 0.
TEST(GetLocalDateTime, IntegersAndWeekday)
{
    struct Case {
        LocalTime now;
        int date, time, weekday;
    };
    const Case cases[] = {
        {{2024, 3, 5, 7, 8, 9, 0, 0}, 20240305, 70809, 2}, // the clock's own weekday field is not trusted
        {{2024, 12, 31, 23, 59, 59, 999, 2}, 20241231, 235959, 2}, {{2025, 1, 1, 0, 0, 0, 0, 3}, 20250101, 0, 3},
        {{2000, 2, 29, 12, 0, 1, 0, 2}, 20000229, 120001, 2},      {{2026, 12, 20, 9, 30, 0, 0, 0}, 20261220, 93000, 0},
    };
    for (const Case& c : cases) {
        // The hook holds its own copy of the row's time.
        SetLocalTimeHook([t = c.now] { return t; });
        int date = -1, time = -1;
        EXPECT_EQ(GetLocalDateTime(&date, &time), c.weekday) << c.date;
        EXPECT_EQ(date, c.date);
        EXPECT_EQ(time, c.time);
        // Both outputs are optional; the weekday is still returned.
        EXPECT_EQ(GetLocalDateTime(nullptr, nullptr), c.weekday);
    }
    SetLocalTimeHook({});
}

TEST(RandomId, FillsAnEmptyTextOnly)
{
    std::string id;
    EXPECT_EQ(MakeRandomId(id), 1);
    ASSERT_EQ(id.size(), kRandomIdLength);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    std::string other;
    MakeRandomId(other);
    // Compares two ids from the real source; equal ones by chance are too unlikely to matter.
    EXPECT_NE(id, other);

    const std::string before = id;
    // An existing id is never replaced, and the 0 tells the caller that nothing was made.
    EXPECT_EQ(MakeRandomId(id), 0);
    EXPECT_EQ(id, before);

    unsigned char buf[100] = {};
    EXPECT_EQ(FillRandomBytes(buf, sizeof buf), 1);
    EXPECT_EQ(FillRandomBytes(nullptr, 4), 0);
}

TEST(RandomId, NoRandomBytesLeavesTheTextEmpty)
{
    // The hook fills the buffer but reports failure, so only code that checks the result passes.
    SetRandomHook([](void* p, std::size_t n) {
        std::memset(p, 0xAB, n); // garbage that must not become an id
        return false;
    });
    unsigned char buf[16];
    EXPECT_EQ(FillRandomBytes(buf, sizeof buf), 0);
    std::string id;
    EXPECT_EQ(MakeRandomId(id), 0);
    EXPECT_TRUE(id.empty());
    SetRandomHook({});
}

TEST(RandomId, IsTheFirstThirtyHexDigitsOfThirtyTwoRandomBytes)
{
    // A known source shows which random bytes become which digits, in order and in lower case.
    // The source is a running sequence, so it does not matter in how many pieces the bytes are fetched.
    unsigned next = 0;
    // Byte k is 0xF0 + k * 0x11, cut to 8 bits: f0, 01 (from 0x101), 12, 23 and so on. The
    // fifteenth, k = 14, is 0x1DE cut to de, which ends the 30 digits expected below.
    SetRandomHook([&next](void* p, std::size_t n) {
        auto* bytes = static_cast<unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i, ++next)
            bytes[i] = static_cast<unsigned char>(0xF0 + next * 0x11);
        return true;
    });
    std::string id;
    EXPECT_EQ(MakeRandomId(id), 1);
    EXPECT_EQ(id, "f00112233445566778899aabbccdde");
    // The hook refers to the local counter, so it must be gone before the test returns.
    SetRandomHook({});
}
