#include "framework/LaunchLine.h"
#include "framework/CGameApp.h"

#include "TempFolder.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct Parsed {
    std::size_t fields;
    LaunchInfo launch{};
    RoomInfo room{};
};

Parsed Parse(const std::string& line)
{
    Parsed p;
    p.launch.tableNo = p.launch.chairNo = -1;
    p.fields = ParseLaunchLine(line, 31310, p.launch, p.room);
    return p;
}

const std::string kNine = "1|127.0.0.1|7|4242|55|1001|3|1|0";

TEST(LaunchLine, NineFieldsTakeTheDefaults)
{
    const Parsed p = Parse(kNine);
    ASSERT_EQ(p.fields, 9u);
    EXPECT_EQ(p.launch.gameId, 1);
    EXPECT_EQ(FieldText(p.launch.serverHost, 32), "127.0.0.1");
    EXPECT_EQ(p.launch.roomId, 7);
    EXPECT_EQ(p.launch.lobbyWindow, 4242);
    EXPECT_EQ(p.launch.lobbyValue, 55);
    EXPECT_EQ(p.launch.userId, 1001);
    EXPECT_EQ(p.launch.tableNo, 3);
    EXPECT_EQ(p.launch.chairNo, 1);
    EXPECT_EQ(p.launch.lookerOn, 0);
    EXPECT_EQ(p.launch.relaunched, 0);
    EXPECT_EQ(FieldText(p.launch.windowTitle, 128), "");
    EXPECT_EQ(p.launch.serverPort, 31310);
    EXPECT_EQ(p.room.optionsA, 0);
    EXPECT_EQ(p.room.optionsB, 0);
    EXPECT_EQ(p.room.roomValue, 0);
}

TEST(LaunchLine, TableOfLines)
{
    struct Case {
        std::string line;
        std::size_t fields;
        int port;
        int relaunched;
        const char* title;
    };
    const std::string full = kNine + "|1|\xC6\xE5 room|8000|4|64|9";
    const Case cases[] = {
        {kNine + "|", 10, 31310, 0, ""},     // a tenth, empty field
        {kNine + "|0||0", 12, 31310, 0, ""}, // port 0: the default
        {kNine + "|0||8000", 12, 8000, 0, ""},
        {full, 15, 8000, 1, "\xC6\xE5 room"},
        {"\"" + full + "\"", 15, 8000, 1, "\xC6\xE5 room"}, // quoted and unquoted alike
        {"\"" + full, 15, 8000, 1, "\xC6\xE5 room"},        // an opening quote costs the last character
        {kNine + "|1|t|8000|4|64|9|a|b|c|d|e|f|g|h|i|j|k|l|m|n|o|p", 30, 8000, 1, "t"}, // 31 fields: 30 split
        {kNine + "|0||99999999999", 12, INT_MAX, 0, ""},                                // saturated, not overflowed
    };
    for (const Case& c : cases) {
        const Parsed p = Parse(c.line);
        EXPECT_EQ(p.fields, c.fields) << c.line;
        EXPECT_EQ(p.launch.serverPort, c.port) << c.line;
        EXPECT_EQ(p.launch.relaunched, c.relaunched) << c.line;
        EXPECT_EQ(FieldText(p.launch.windowTitle, 128), c.title) << c.line;
    }
    const Parsed last = Parse("\"" + full);
    EXPECT_EQ(last.room.optionsA, 4);
    EXPECT_EQ(last.room.optionsB, 64);
    EXPECT_EQ(last.room.roomValue, 0); // "9" lost to the missing closing quote
    const Parsed quoted = Parse("\"" + full + "\"");
    EXPECT_EQ(quoted.room.roomValue, 9);
}

TEST(LaunchLine, UnusableLinesChangeNothing)
{
    for (const std::string line : {"", "\"", "\"\"", "1|2|3|4|5|6|7|8", "\"1|2|3|4|5|6|7|8|"}) {
        const Parsed p = Parse(line);
        EXPECT_LT(p.fields, 9u) << line;
        EXPECT_EQ(p.launch.tableNo, -1) << line;
        EXPECT_EQ(p.launch.serverPort, 0) << line;
    }
}

TEST(LaunchLine, TextsAreCutToTheirFieldsOnACharacterBoundary)
{
    const std::string host = std::string(30, 'h') + "\xC6\xE5"; // 32 bytes: the character would need bytes 31-32
    const Parsed p = Parse("1|" + host + "|7|4242|55|1001|3|1|0|0|" + std::string(200, 't'));
    EXPECT_EQ(FieldText(p.launch.serverHost, 32), std::string(30, 'h'));
    EXPECT_EQ(FieldText(p.launch.windowTitle, 128), std::string(127, 't'));
}

TEST(LaunchLine, RelaunchLineReadsBackAsTheSamePlace)
{
    Parsed p = Parse(kNine + "|0|\xC6\xE5 title|8000|4|64|9");
    p.launch.lookerOn = 1;
    const std::string line = FormatRelaunchLine(p.launch, p.room);
    EXPECT_EQ(line, "\"1|127.0.0.1|7|4242|55|1001|3|1|0|1|\xC6\xE5 title|8000|4|64|9\"");
    const Parsed back = Parse(line);
    EXPECT_EQ(back.fields, 15u);
    EXPECT_EQ(back.launch.lookerOn, 0);
    EXPECT_EQ(back.launch.relaunched, 1);
    EXPECT_EQ(back.launch.serverPort, 8000);
    EXPECT_EQ(std::memcmp(back.launch.serverHost, p.launch.serverHost, 32), 0);
    EXPECT_EQ(back.room.optionsB, 64);
}

// A dialog implementation that answers every box with a fixed button and counts what it was shown.
class AnsweringDialogs : public UserDialogs
{
public:
    explicit AnsweringDialogs(int answer) : m_answer(answer) { SetUserDialogs(this); }
    ~AnsweringDialogs() override { SetUserDialogs(nullptr); }
    int MessageBox(void*, const std::string& text, const std::string&, unsigned style) override
    {
        ++shown;
        lastText = text;
        lastStyle = style;
        return m_answer;
    }
    bool GetSaveFileName(void*, const std::string&, const std::string&, const std::string&, const std::string&,
                         std::string&) override
    {
        return false;
    }
    int shown = 0;
    std::string lastText;
    unsigned lastStyle = 0;

private:
    int m_answer;
};

// Captures what would be started instead of starting it.
struct SpawnRecorder {
    SpawnRecorder()
    {
        SetSpawnHook([this](const std::string& p, const std::vector<std::string>& a) {
            programs.push_back(p);
            args.push_back(a);
            return true;
        });
    }
    ~SpawnRecorder() { SetSpawnHook({}); }
    std::vector<std::string> programs;
    std::vector<std::vector<std::string>> args;
};

class LaunchCommandLine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetSystemDirOverride(m_system.Path());
        WritePrivateProfileString("SYSTEM", "ExePath", "/opt/platform/lobby", m_system / "wmrh.ini");
    }
    void TearDown() override
    {
        SetSystemDirOverride("");
        SetCommandLineOverride(std::nullopt);
    }
    TempFolder m_system;
};

TEST_F(LaunchCommandLine, EmptyLineAsksAndStartsTheLobbyOnYes)
{
    for (int answer : {IDYES, IDNO}) {
        AnsweringDialogs dialogs(answer);
        SpawnRecorder spawned;
        SetCommandLineOverride(std::string());
        CGameApp app("qnbe", 31310, 6, 1);
        EXPECT_EQ(app.ParseLaunchCommandLine(), 0);
        EXPECT_EQ(dialogs.shown, 1);
        EXPECT_EQ(dialogs.lastText, Gbk(u8"该程序必须从游戏大厅中启动,是否启动游戏大厅？"));
        EXPECT_EQ(dialogs.lastStyle, MB_YESNO | MB_ICONQUESTION);
        if (answer == IDYES) {
            ASSERT_EQ(spawned.programs.size(), 1u);
            EXPECT_EQ(spawned.programs[0], "/opt/platform/lobby");
            EXPECT_TRUE(spawned.args[0].empty()); // an empty command line
        } else {
            EXPECT_TRUE(spawned.programs.empty());
        }
    }
}

TEST_F(LaunchCommandLine, UsableLineFillsTheApplicationAndReviewModeReadsNothing)
{
    AnsweringDialogs dialogs(IDYES);
    SetCommandLineOverride("\"" + kNine + "|0|t|0|4|66|9\"");
    CGameApp app("qnbe", 31310, 6, 1);
    EXPECT_EQ(app.GetTableNo(), -1);
    EXPECT_EQ(app.GetChairNo(), -1);
    EXPECT_EQ(app.ParseLaunchCommandLine(), 1);
    EXPECT_EQ(dialogs.shown, 0);
    EXPECT_EQ(app.GetUserId(), 1001);
    EXPECT_EQ(app.GetServerPort(), 31310);
    EXPECT_EQ(app.GetServerHost(), "127.0.0.1");
    EXPECT_EQ(app.GetRoomFlagsB(), 66);
    EXPECT_EQ(app.IsLeaveGameRoom(), 1);
    EXPECT_EQ(app.IsRandomTableRoom(), 1);

    SetCommandLineOverride(std::string());
    CGameApp review("qnbe", 31310, 6, 1);
    review.SetRunMode(kRunReview);
    EXPECT_EQ(review.ParseLaunchCommandLine(), 1);
    EXPECT_EQ(dialogs.shown, 0);
    EXPECT_EQ(review.GetUserId(), 0);
}

TEST_F(LaunchCommandLine, NoPlatformProgramStartsNothing)
{
    WritePrivateProfileString("SYSTEM", "ExePath", nullptr, m_system / "wmrh.ini");
    SpawnRecorder spawned;
    CGameApp app("qnbe", 31310, 6, 1);
    EXPECT_EQ(app.StartLobby(), 0);
    EXPECT_TRUE(spawned.programs.empty());
}

} // namespace
