/*
 * Runs the log against a temporary folder and a hooked clock, then compares the exact bytes of the
 * files it leaves. The log's name and flags are shared by the whole process, so the fixture calls
 * LogTerm before and after each test to bring the defaults back. LogInit sets name and flags,
 * LogPrintf and LogWriteLine append, and the date in the hooked time picks the file.
 */
#include "transport/Log.h"

#include "platform/Clock.h"
#include "platform/ExecutableDir.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// A log pointed at a fresh temporary folder with a clock that the test sets.
class LogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the generated name over the X characters, so this must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/qnbe-log-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // The trailing slash matters: paths are built by plain concatenation of m_dir and a file
        // name.
        m_dir = std::string(pattern) + "/";
        SetExecutableDirOverride(m_dir);
        SetClock({2024, 3, 5, 7, 8, 9, 0, 2});
        LogTerm();
    }

    void TearDown() override
    {
        LogTerm();
        SetLocalTimeHook({});
        SetExecutableDirOverride("");
        // Files() returns a finished set, so the folder is no longer being read while its entries
        // are deleted. rmdir then succeeds only if nothing is left.
        for (const auto& name : Files())
            std::remove((m_dir + name).c_str());
        rmdir(m_dir.c_str());
    }

    void SetClock(LocalTime t)
    {
        // The time is captured by value, so the clock stands still until the next SetClock.
        SetLocalTimeHook([t] { return t; });
    }

    // Names come back sorted, whatever order readdir gives. Entries starting with a dot are
    // skipped, and subfolders are listed like files.
    std::set<std::string> Files() const
    {
        std::set<std::string> names;
        if (DIR* d = opendir(m_dir.c_str())) {
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.')
                    names.insert(e->d_name);
            closedir(d);
        }
        return names;
    }

    std::string Read(const std::string& name) const
    {
        // Binary mode keeps the CR LF pairs as they are. A file that cannot be opened reads as an
        // empty string, so Read alone does not tell a missing file from an empty one.
        std::ifstream in(m_dir + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string m_dir;
};

} // namespace

TEST_F(LogTest, LineFormatAndFileName)
{
    LogInit("Game", 0xA001D);
    LogPrintf("ACTIVECONFIG count=[%d]", 3);
    EXPECT_EQ(Files(), std::set<std::string>{"Game20240305.log"});
    EXPECT_EQ(Read("Game20240305.log"), "2024/03/05  07:08:09  ACTIVECONFIG count=[3]\r\n");
    EXPECT_EQ(LogGetFilePath(), m_dir + "Game20240305.log");

    SetClock({2024, 11, 20, 17, 0, 5, 0, 3});
    LogWriteLine("second");
    EXPECT_EQ(Read("Game20241120.log"), "2024/11/20  17:00:05  second\r\n");
}

TEST_F(LogTest, LinesAppendAndMidnightStartsANewFile)
{
    LogInit("Game", 0xA001D);
    SetClock({2024, 12, 31, 23, 59, 58, 0, 2});
    LogWriteLine("a");
    // The 999 ms must not round the stamp up: the line still reads 23:59:59 and stays in the old
    // day's file.
    SetClock({2024, 12, 31, 23, 59, 59, 999, 2});
    LogWriteLine("b");
    SetClock({2025, 1, 1, 0, 0, 0, 0, 3});
    LogWriteLine("c");
    EXPECT_EQ(Files(), (std::set<std::string>{"Game20241231.log", "Game20250101.log"}));
    EXPECT_EQ(Read("Game20241231.log"), "2024/12/31  23:59:58  a\r\n2024/12/31  23:59:59  b\r\n");
    EXPECT_EQ(Read("Game20250101.log"), "2025/01/01  00:00:00  c\r\n");
}

TEST_F(LogTest, FlagsDecideWhatIsWritten)
{
    struct Case {
        std::uint32_t flags;
        const char* expected; // null: no file
    };
    // Bit 0x80000 turns writing on and bit 0x8 adds the CR LF; 0x8 alone writes nothing. 0x7FFF7
    // sets the bits below 0x80000 except 0x8, and 0xA001D contains both bits that matter.
    const Case cases[] = {
        {0x80000, "2024/03/05  07:08:09  x"},     {0x8, nullptr},
        {0x80008, "2024/03/05  07:08:09  x\r\n"}, {0x7FFF7, nullptr}, // every bit but the two that matter
        {0xA001D, "2024/03/05  07:08:09  x\r\n"},
    };
    for (const Case& c : cases) {
        LogTerm();
        LogInit("F", c.flags);
        EXPECT_EQ(LogGetFlags(), c.flags);
        LogWriteLine("x");
        if (c.expected) {
            EXPECT_EQ(Read("F20240305.log"), c.expected) << std::hex << c.flags;
        } else {
            EXPECT_TRUE(Files().empty()) << std::hex << c.flags;
        }
        // Lines append, so a file left by one case would spoil the comparison in the next one.
        std::remove((m_dir + "F20240305.log").c_str());
    }
}

TEST_F(LogTest, DefaultsStandUntilReplaced)
{
    EXPECT_EQ(LogGetName(), "KSNLog");
    EXPECT_EQ(LogGetFlags(), 0x80008u);
    // A null name and zero flags each mean "keep the current value", independently of each other,
    // as the two calls further down show.
    LogInit(nullptr, 0);
    EXPECT_EQ(LogGetName(), "KSNLog");
    EXPECT_EQ(LogGetFlags(), 0x80008u);
    LogWriteLine("early");
    EXPECT_EQ(Read("KSNLog20240305.log"), "2024/03/05  07:08:09  early\r\n");

    LogInit("Game", 0);
    EXPECT_EQ(LogGetName(), "Game");
    EXPECT_EQ(LogGetFlags(), 0x80008u);
    LogInit(nullptr, 0x80000);
    EXPECT_EQ(LogGetName(), "Game");
    EXPECT_EQ(LogGetFlags(), 0x80000u);

    // After LogTerm a late line is still safe and goes to the default log.
    LogTerm();
    // The line ends in CR LF although the flags were last 0x80000, so LogTerm restored the default
    // flags along with the name.
    LogPrintf("late %d", 1);
    EXPECT_EQ(Read("KSNLog20240305.log"), "2024/03/05  07:08:09  early\r\n2024/03/05  07:08:09  late 1\r\n");
}

TEST_F(LogTest, LongTextsAreCutOnCharacterBoundaries)
{
    // Without bit 0x8 no line end is added, so the file is exactly the stamp plus the text that
    // was kept.
    LogInit("Game", 0x80000);
    const std::string prefix = "2024/03/05  07:08:09  ";

    LogPrintf("%s", std::string(5000, 'x').c_str());
    EXPECT_EQ(Read("Game20240305.log"), prefix + std::string(3999, 'x'));
    std::remove((m_dir + "Game20240305.log").c_str());

    // 3998 ASCII bytes then a double-byte character: the character does not fit in 3999 and is left out whole.
    const std::string han = Gbk(u8"将");
    LogPrintf("%s%s", std::string(3998, 'y').c_str(), han.c_str());
    EXPECT_EQ(Read("Game20240305.log"), prefix + std::string(3998, 'y'));
    std::remove((m_dir + "Game20240305.log").c_str());

    // LogWriteLine keeps what fits its 4096-byte line.
    LogWriteLine(std::string(9000, 'z').c_str());
    // The stamp takes 22 bytes of the line, which leaves 4096 - 1 - 22 = 4073 for the text.
    EXPECT_EQ(Read("Game20240305.log"), prefix + std::string(4096 - 1 - prefix.size(), 'z'));
}

// Both the log name and the text go in as GBK and come out as UTF-8, the name as part of the file
// name.
TEST_F(LogTest, GbkTextIsStoredAsUtf8)
{
    LogInit(Gbk(u8"对局").c_str(), 0x80008);
    LogPrintf("%s %s", Gbk(u8"红方").c_str(), "ok");
    const std::string file = std::string(reinterpret_cast<const char*>(u8"对局")) + "20240305.log";
    EXPECT_EQ(Read(file), "2024/03/05  07:08:09  " + std::string(reinterpret_cast<const char*>(u8"红方")) + " ok\r\n");
}

TEST_F(LogTest, LongFormatsTakeALong)
{
    LogInit("Game", 0xA001D);
    const long len = 4100;
    LogPrintf("packet length error! len = %ld", len);
    // The cast is needed because %ld reads a long from the variable arguments, and a plain -1
    // would be passed as an int.
    LogPrintf("packet decompose error! len = %ld", static_cast<long>(-1));
    EXPECT_EQ(Read("Game20240305.log"), "2024/03/05  07:08:09  packet length error! len = 4100\r\n"
                                        "2024/03/05  07:08:09  packet decompose error! len = -1\r\n");
}

TEST_F(LogTest, LinesOfThreadsNeverMix)
{
    LogInit("Game", 0xA001D);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
                LogPrintf("thread %d line %03d %s", t, i, std::string(100, static_cast<char>('a' + t)).c_str());
        });
    for (auto& th : threads)
        th.join();
    std::istringstream in(Read("Game20240305.log"));
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        ++count;
        ASSERT_EQ(line.size(), 22u + 18u + 100u + 1u) << line; // stamp, "thread t line nnn ", text, CR
        // The stamp fills columns 0 to 21 and "thread " the next seven, so column 29 holds the
        // thread digit. It predicts the fill letter: digit 2 means 100 times 'c'. Lines of
        // different threads may come in any order, but one must not contain another's text.
        const char fill = static_cast<char>('a' + (line[29] - '0'));
        EXPECT_EQ(line.substr(40, 100), std::string(100, fill));
        EXPECT_EQ(line.back(), '\r');
    }
    EXPECT_EQ(count, 800);
}

TEST_F(LogTest, UnwritableFolderLosesTheLineQuietly)
{
    SetExecutableDirOverride(m_dir + "missing/folder/");
    LogInit("Game", 0xA001D);
    LogPrintf("lost %d", 1);
    LogWriteLine(nullptr);
    // Files() lists m_dir itself, so it would also show a "missing" folder created by the log or a
    // line that fell back to m_dir.
    SetExecutableDirOverride(m_dir);
    EXPECT_TRUE(Files().empty());
}
