// The game's application object: the game settings in the game INI, the record file on the command line that opens
// review mode, the review start, the ranked records and titles, the paths, the sounds' gate and the connection's
// store.
#include "game/CChessApp.h"
#include "../framework/RecordImage.h"
#include "RecordFixtures.h"
#include "TempFolder.h"
#include "game/board/CQiPan.h"
#include "platform/ByteOrder.h"
#include "platform/Dialogs.h"
#include "platform/ExecutableDir.h"
#include "platform/Folders.h"
#include "platform/Process.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace rf = record_fixtures;

// Answers every box with OK and keeps its text and caption.
class RecordingDialogs : public UserDialogs
{
public:
    // Converts the GBK text and caption to UTF-8 before keeping them, so tests can compare with u8
    // literals. Returning at once with IDOK lets a start that shows a box run on with nobody to
    // close it.
    int MessageBox(void*, const std::string& text, const std::string& caption, unsigned style) override
    {
        boxes.push_back({GbkToUtf8(text), GbkToUtf8(caption), style});
        return IDOK;
    }
    // Acts like a cancelled dialog: false, with the output path left untouched.
    bool GetSaveFileName(void*, const std::string&, const std::string&, const std::string&, const std::string&,
                         std::string&) override
    {
        return false;
    }
    struct Box {
        std::string text;
        std::string caption;
        unsigned style;
    };
    // Boxes in the order they were shown. It grows over the whole test, so a test with several
    // starts has to clear it or count the earlier ones.
    std::vector<Box> boxes;
};

// Gives each test an empty folder that stands for both the program folder and the system folder,
// so settings, records and platform files come from what the test wrote and not from the machine.
class ChessApp : public ::testing::Test
{
protected:
    // The overrides apply outside any application object, so they are in place before a test
    // constructs its first CChessApp. The system folder is only a path here; it exists once a test
    // writes into it.
    void SetUp() override
    {
        SetExecutableDirOverride(folder.Path());
        SetSystemDirOverride(folder / "system");
        SetUserDialogs(&dialogs);
    }
    // Puts the overrides back so the next test in the process starts clean. The dialogs pointer
    // has to go here because the recorder is a member and dies with the fixture. For the command
    // line, nullopt removes the override, while "" would stay in force as an empty line.
    void TearDown() override
    {
        SetCommandLineOverride(std::nullopt);
        SetUserDialogs(nullptr);
        SetSystemDirOverride("");
        SetExecutableDirOverride("");
    }
    // The raw text of the game INI, so a comparison covers key order, letter case and line ends as
    // well as the values.
    std::string Ini() const { return folder.Read("qnbe.ini"); }
    // Binary mode matters: in text mode some platforms would expand each 0x0A byte and shift the
    // offsets behind it.
    void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) const
    {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    TempFolder folder;
    RecordingDialogs dialogs;
};

// Three applications run one after another on the same folder: one without an INI, one on a
// hand-written INI, and one that reads what the second wrote. BeginClient loads the settings and
// EndClient stores them, so a change in between reaches the file only through EndClient.
TEST_F(ChessApp, SettingsAreReadFromTheGameIniAndWrittenBackInTheirOrder)
{
    {
        // Without a game INI every setting has its default.
        CChessApp app;
        app.BeginClient();
        const GameSettings& s = app.Settings();
        EXPECT_EQ(s.silence, 0);
        EXPECT_EQ(s.tableColor, 5279629);
        EXPECT_EQ(s.totalMinutes, 2);
        EXPECT_EQ(s.countdownSeconds, 60);
        EXPECT_EQ(s.minPerTurn, 60);
        EXPECT_EQ(s.autoSave, 1);
        EXPECT_EQ(s.allowUndo, 1);
        EXPECT_EQ(s.allowTryPlay, 1);
        EXPECT_EQ(s.prize, 0);
        // A new file gets the keys in the order they are written, "MinPerturn" last; prize and background never.
        app.Settings().prize = 500;
        std::strcpy(app.Settings().backgroundPath, "/tmp/cloth.png");
        app.EndClient();
        // The whole file is compared, which also shows that the prize of 500 and the background
        // path set above leave no line behind. A new file gets CRLF line ends.
        EXPECT_EQ(Ini(), "[GAMESET]\r\nTableColor=5279629\r\nSilence=0\r\nMinute=2\r\nSecond=60\r\nAllowHuiQi=1\r\n"
                         "AutoSave=1\r\nAllowTryPlay=1\r\nMinPerturn=60\r\n");
    }

    // Values of a file the user's client wrote (names in any case, other sections kept as they stand).
    folder.Write("qnbe.ini", "[SKIN]\nPath=skins/skin2/skin.ini\n\n[gameset]\nsilence=1\nMinute = 10\n"
                             "Second=30\nMinPerturn=2\nAutoSave=0\nAllowHuiQi=0\nAllowTryPlay=0\nTableColor=255\n"
                             "; the user's note\n");
    // The section and key names in this file differ in case from the ones written above
    // ("gameset", "silence"), and "Minute = 10" has blanks around the sign; the values must be
    // found all the same.
    CChessApp app;
    app.BeginClient();
    const GameSettings& s = app.Settings();
    // None of the values checked here equals its default, so a key that was missed would show up
    // as the default instead.
    EXPECT_EQ(s.silence, 1);
    EXPECT_EQ(s.tableColor, 255);
    EXPECT_EQ(s.totalMinutes, 10);
    EXPECT_EQ(s.countdownSeconds, 30);
    EXPECT_EQ(s.minPerTurn, 2);
    EXPECT_EQ(s.autoSave, 0);
    EXPECT_EQ(s.allowUndo, 0);
    EXPECT_EQ(s.allowTryPlay, 0);

    // Changed during the run (preferences, the result dialog's check box) and written back in place.
    app.Settings().silence = 0;
    app.Settings().autoSave = 1;
    app.Settings().totalMinutes = 15;
    app.EndClient();
    // Only the values change: the user's key order, the lower-case "silence", the LF line ends,
    // the other section and the note all stay. The one difference in form is "Minute = 10", which
    // comes back as "Minute=15" without its blanks.
    EXPECT_EQ(Ini(), "[SKIN]\nPath=skins/skin2/skin.ini\n\n[gameset]\nsilence=0\nMinute=15\nSecond=30\n"
                     "MinPerturn=2\nAutoSave=1\nAllowHuiQi=0\nAllowTryPlay=0\nTableColor=255\n; the user's note\n");
    // A fresh object has no memory of the run before, so these values can only come from the file.
    CChessApp next;
    next.BeginClient();
    EXPECT_EQ(next.Settings().totalMinutes, 15);
    EXPECT_EQ(next.Settings().autoSave, 1);
    EXPECT_EQ(next.Settings().silence, 0);
}

// Runs one start for each kind of command line and checks the mode, the kept path, the message box
// and the launch data together. A refused record has to leave the application as an ordinary
// online start would.
TEST_F(ChessApp, RecordOnTheCommandLineOpensReviewMode)
{
    const std::string record = rf::Write(folder / "game.pjv");
    fs::create_directories(folder / "my games");
    // The path has a blank and non-ASCII characters, so it tests both the quotes on the command
    // line and the UTF-8 file name.
    const std::string spaced = rf::Write(folder / "my games/第一局.pjv");
    std::vector<unsigned char> bytes = rf::Bytes();

    // Makes a damaged copy of the good record: the bytes are copied first, so each edit starts
    // from the intact file and the variants don't add up. Returns the path of the new file.
    auto variant = [&](const std::string& name, auto edit) {
        std::vector<unsigned char> b = bytes;
        edit(b);
        WriteBytes(folder / name, b);
        return folder / name;
    };
    // 2844 bytes is everything in front of the moves. A file of exactly that size is a record with
    // no moves and is accepted; one byte less is incomplete.
    const std::string noMoves = variant("nomoves.pjv", [](auto& b) { b.resize(2844); });
    const std::string oneShort = variant("short.pjv", [](auto& b) { b.resize(2843); });
    const std::string overHead = variant("over.pjv", [](auto& b) { b.resize(2204); }); // the old check took it
    // Changes one byte of the magic and leaves the length alone, so the file can only fail for its
    // kind and not for its size.
    const std::string badMagic = variant("magic.pjv", [](auto& b) { b[2] = 'x'; });
    // Move 3 (the capture) lands off the board: the first three moves are kept.
    const std::string damaged = variant("damaged.pjv", [](auto& b) { StoreLe32(&b[2844 + 3 * 64 + 20], 10); });

    // One row for each start. The review value serves twice, as BeginClient's result and as the
    // choice of the expected run mode. The last row has both review mode and a box, because a
    // record with damaged moves still opens with its good ones.
    const struct {
        const char* what;
        std::string line;
        int review;
        std::string path;
        const char8_t* box; // a piece of the box's text, null for no box
    } cases[] = {
        {"no arguments", "", 0, "", nullptr},
        {"a launch line of the lobby", "\"11|127.0.0.1|5|77|0|1001|3|1|0\"", 0, "", nullptr},
        {"a record", record, 1, record, nullptr},
        {"a record in quotes with blanks in its path", "\"" + spaced + "\"", 1, spaced, nullptr},
        {"blanks around the path", "  " + record + " ", 1, record, nullptr},
        {"a record of exactly 2844 bytes", noMoves, 1, noMoves, nullptr},
        {"a file that does not exist", folder / "none.pjv", 0, "", nullptr},
        {"one byte short of the stay", oneShort, 0, "", u8"无法读入棋谱文件“short.pjv”：文件不完整。"},
        {"past the table record, short of the seats", overHead, 0, "", u8"无法读入棋谱文件“over.pjv”：文件不完整。"},
        {"another magic", badMagic, 0, "", u8"无法读入棋谱文件“magic.pjv”：这不是棋谱文件。"},
        {"a folder", folder.Path(), 0, "", u8"：文件无法打开。"},
        {"damaged after move 3", damaged, 1, damaged, u8"棋谱文件“damaged.pjv”第3步以后的着法已损坏，只读入了前3步。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The recorder belongs to the fixture and outlives the loop's application, so boxes of the
        // row before would be counted here without this.
        dialogs.boxes.clear();
        // The line has to be set before BeginClient, whose result depends on it.
        SetCommandLineOverride(c.line);
        CChessApp app;
        EXPECT_EQ(app.BeginClient(), c.review);
        EXPECT_EQ(app.GetRunMode(), c.review ? kRunReview : kRunOnline);
        EXPECT_EQ(app.GetRecordPath(), c.path);
        if (c.box) {
            // Stops the test when there is no box, since the next lines index the first one.
            ASSERT_EQ(dialogs.boxes.size(), 1u);
            // Looks for a piece of the text only: for the folder row the box names the temporary
            // folder, which differs from run to run.
            EXPECT_NE(dialogs.boxes[0].text.find(reinterpret_cast<const char*>(c.box)), std::string::npos)
                << dialogs.boxes[0].text;
            EXPECT_EQ(dialogs.boxes[0].caption, reinterpret_cast<const char*>(u8"棋谱"));
        } else {
            EXPECT_TRUE(dialogs.boxes.empty());
        }
        if (c.review) {
            // The launch record of the file, with no lobby to watch.
            EXPECT_EQ(app.GetGameId(), 11);
            EXPECT_EQ(app.GetUserId(), 1001);
            EXPECT_EQ(app.GetChairNo(), 1);
            EXPECT_EQ(app.GetLobbyWnd(), 0);
            EXPECT_EQ(GbkToUtf8(app.GetWindowTitle()), reinterpret_cast<const char*>(u8"中国象棋 - 新手区"));
            // The command line holds a file path here and no launch fields, yet the call reports
            // success, so a start sequence that checks it can go on in review mode.
            EXPECT_EQ(app.ParseLaunchCommandLine(), 1); // no launch line is wanted
        } else {
            EXPECT_EQ(app.GetLobbyWnd(), 0);
            // The lobby's launch line names user 1001, but the id is still 0: BeginClient does not
            // take the launch fields over.
            EXPECT_EQ(app.GetUserId(), 0);
        }
    }
    // The check looks at the head of the file and not at its moves: the record with the damaged
    // move passes, while the short one, the one with the wrong magic and the absent one fail.
    EXPECT_EQ(CChessApp::IsRecordFile(record), 1);
    EXPECT_EQ(CChessApp::IsRecordFile(damaged), 1);
    EXPECT_EQ(CChessApp::IsRecordFile(noMoves), 1);
    EXPECT_EQ(CChessApp::IsRecordFile(oneShort), 0);
    EXPECT_EQ(CChessApp::IsRecordFile(badMagic), 0);
    EXPECT_EQ(CChessApp::IsRecordFile(folder / "none.pjv"), 0);
}

// Review data arrives in two steps. BeginClient takes the path and the launch data, and
// LoadRecordTables later reads the room, table and seats from the same file. The moves are a third
// read, made by the board.
TEST_F(ChessApp, ReviewStartTakesTheTablesOfTheRecordAndTheBoardItsMoves)
{
    const std::string record = rf::Write(folder / "game.pjv");
    SetCommandLineOverride(record);
    CChessApp app;
    ASSERT_EQ(app.BeginClient(), 1);
    EXPECT_EQ(app.Table().tableNo, 0); // only once the main window exists
    ASSERT_EQ(app.LoadRecordTables(), 1);
    EXPECT_EQ(GbkToUtf8(app.GetRoomName()), reinterpret_cast<const char*>(u8"新手区"));
    EXPECT_EQ(app.GetRoomFlagsB(), 0x20000000);
    EXPECT_EQ(app.Table().tableNo, 3);
    EXPECT_EQ(GbkToUtf8(app.GetSeatPlayerName(0)), reinterpret_cast<const char*>(u8"楚河/汉界"));
    EXPECT_EQ(GbkToUtf8(app.GetSeatPlayerName(1)), reinterpret_cast<const char*>(u8"红方"));
    EXPECT_EQ(GbkToUtf8(app.GetSeatTitleText(0)), reinterpret_cast<const char*>(u8"三级"));
    EXPECT_EQ(GbkToUtf8(app.GetSeatTitleText(1)), reinterpret_cast<const char*>(u8"(大师)"));
    // Seat numbers outside the two chairs give an empty title and no read past the seats; callers
    // can pass them unchecked.
    EXPECT_EQ(app.GetSeatTitleText(2), "");
    EXPECT_EQ(app.GetSeatTitleText(-1), "");

    // The panes read the moves from the record path with the board's loader.
    CQiPan board;
    // The application hands over only the path; the board opens the file itself, so the two reads
    // are independent of each other.
    ASSERT_EQ(board.ReadRecordFile(app.GetRecordPath()), 1);
    // Ends the test on a wrong count, because the checks below index move 2.
    ASSERT_EQ(board.LoadedMoves.size(), 5u);
    EXPECT_EQ(board.LoadedMoves[2].captured, rf::ShortGame()[2].captured);
    EXPECT_EQ(GbkToUtf8(board.LoadedMoves[2].text), reinterpret_cast<const char*>(u8"炮五进四"));

    // A record that went away after the start leaves the records as they were and nothing is to be entered.
    CChessApp later;
    // The command line still names the record and the file still exists, so this start succeeds.
    // Removing the file afterwards makes only the second step fail.
    ASSERT_EQ(later.BeginClient(), 1);
    fs::remove(record);
    EXPECT_EQ(later.LoadRecordTables(), 0);
    // A failed load must not leave half-filled tables: the table number and the first seat are
    // still zero.
    EXPECT_EQ(later.Table().tableNo, 0);
    EXPECT_EQ(later.Seats()[0].userId, 0);

    // Online there is nothing to load.
    SetCommandLineOverride("");
    CChessApp online;
    online.BeginClient();
    EXPECT_EQ(online.LoadRecordTables(), 0);
}

// Goes through InitInstance and ExitInstance, the outer pair around the whole run, first with a
// record and then with a file that only has a record's name.
TEST_F(ChessApp, StartInReviewModeConnectsNothingAndEndWritesTheSettings)
{
    folder.Write("qnbe.ini", "[GAMESET]\r\nSilence=1\r\n");
    SetCommandLineOverride(rf::Write(folder / "game.pjv"));
    {
        CChessApp app;
        // Review mode needs neither a launch line nor a server to succeed. The online start
        // further down returns 0 for lack of a launch line.
        ASSERT_EQ(app.InitInstance(), 1);
        EXPECT_EQ(app.GetRunMode(), kRunReview);
        EXPECT_EQ(app.Settings().silence, 1);
        EXPECT_EQ(app.LoadRecordTables(), 1);
        EXPECT_TRUE(dialogs.boxes.empty());
        app.Settings().allowUndo = 0;
        // Writes the settings on the way out. The INI above had only Silence, so the AllowHuiQi
        // line found below was added by this call.
        app.ExitInstance();
    }
    EXPECT_NE(Ini().find("AllowHuiQi=0\r\n"), std::string::npos) << Ini();
    EXPECT_NE(Ini().find("Silence=1\r\n"), std::string::npos) << Ini();

    // A file that is no record: its box, then the online start, which without a launch line offers the lobby.
    folder.Write("note.pjv", std::string(3000, 'x'));
    SetCommandLineOverride(folder / "note.pjv");
    CChessApp online;
    EXPECT_EQ(online.InitInstance(), 0);
    EXPECT_EQ(online.GetRunMode(), kRunOnline);
    // The order counts: first the refusal of the file, then the box about the lobby from the
    // online start that follows.
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[0].text, reinterpret_cast<const char*>(u8"无法读入棋谱文件“note.pjv”：这不是棋谱文件。"));
    EXPECT_NE(dialogs.boxes[1].text.find(reinterpret_cast<const char*>(u8"游戏大厅")), std::string::npos);
    online.ExitInstance();
}

// The rows take the first and the last score of each title, where an off-by-one would show. The
// points still needed are the next title's first score minus the own score: 780 gives 848 - 780 =
// 68, and 847 gives 1. Scores below zero count from the same limit, so -20 needs 800. The top
// title needs 0.
TEST_F(ChessApp, RankTitlesOfStrengthScores)
{
    const struct {
        int strength;
        const char8_t* title;
        int needed;
    } table[] = {
        {-20, u8"象棋初学者", 800},    {0, u8"象棋初学者", 780},      {779, u8"象棋初学者", 1},
        {780, u8"岚弈入门棋手", 68},   {847, u8"岚弈入门棋手", 1},    {848, u8"岚弈初级棋手", 74},
        {921, u8"岚弈初级棋手", 1},    {922, u8"岚弈中级棋手", 80},   {1001, u8"岚弈中级棋手", 1},
        {1002, u8"岚弈高级棋手", 88},  {1089, u8"岚弈高级棋手", 1},   {1090, u8"岚弈九级棋士", 94},
        {1183, u8"岚弈九级棋士", 1},   {1184, u8"岚弈八级棋士", 104}, {1287, u8"岚弈八级棋士", 1},
        {1288, u8"岚弈七级棋士", 112}, {1399, u8"岚弈七级棋士", 1},   {1400, u8"岚弈六级棋士", 112},
        {1511, u8"岚弈六级棋士", 1},   {1512, u8"岚弈五级棋士", 120}, {1631, u8"岚弈五级棋士", 1},
        {1632, u8"岚弈四级棋士", 131}, {1762, u8"岚弈四级棋士", 1},   {1763, u8"岚弈三级棋士", 141},
        {1903, u8"岚弈三级棋士", 1},   {1904, u8"岚弈二级棋士", 153}, {2056, u8"岚弈二级棋士", 1},
        {2057, u8"岚弈一级棋士", 164}, {2220, u8"岚弈一级棋士", 1},   {2221, u8"岚弈象棋大师", 178},
        {2398, u8"岚弈象棋大师", 1},   {2399, u8"岚弈特级大师", 0},   {9999, u8"岚弈特级大师", 0},
    };
    for (const auto& row : table) {
        // Starts at -1 so that the 0 of the top title has to be written by the call and cannot be
        // a leftover.
        int needed = -1;
        EXPECT_EQ(GbkToUtf8(CChessApp::GetRankTitle(row.strength, &needed)), reinterpret_cast<const char*>(row.title))
            << row.strength;
        EXPECT_EQ(needed, row.needed) << row.strength;
    }
    // The second argument may be left out when only the title is wanted; 1500 lies between 1400
    // and 1511.
    EXPECT_EQ(CChessApp::GetRankTitle(1500), Gbk(u8"岚弈六级棋士"));
}

// Records are kept by user id and outlive a change of seats, so removing and pruning have to ask
// who is still at the table: chairs 0 and 1 and the watchers.
TEST_F(ChessApp, RankedRecordsKeepThoseAtTheTable)
{
    CChessApp app;
    // Zeroes the rest of the record, so two records differ only in user and strength.
    auto rank = [](int user, int strength) {
        RankInfo r{};
        r.userId = user;
        r.strength = strength;
        return r;
    };
    app.Seats()[0].userId = 10;
    app.Seats()[1].userId = 11;
    app.Seats()[2].userId = 12; // a chair the game does not seat
    // A high watcher index, so a search that stopped after the first few places would lose user
    // 20.
    app.Watchers()[63].userId = 20;
    // Seven inserts leave five records, because the ids 0 and -4 are refused. The strength is 1000
    // plus the id, which ties each record to its user.
    for (int user : {10, 11, 12, 20, 30, 0, -4})
        app.InsertRankInfo(rank(user, 1000 + user));
    EXPECT_EQ(app.GetRankInfoCount(), 5u); // no record for user ids below 1
    app.InsertRankInfo(rank(11, 1700));    // replaces the older one
    RankInfo found{};
    ASSERT_EQ(app.FindRankInfo(11, found), 1);
    EXPECT_EQ(found.strength, 1700);
    EXPECT_EQ(app.FindRankInfo(99, found), 0);

    // Goes from the seat to its user id and from there to the record, so seat 1 finds user 11.
    ASSERT_EQ(app.GetSeatRankInfo(0, found), 1);
    EXPECT_EQ(found.userId, 10);
    ASSERT_EQ(app.GetSeatRankInfo(1, found), 1);
    EXPECT_EQ(found.userId, 11);
    // User 12 sits in chair 2 and has a record, and still nothing is returned: only chairs 0 and 1
    // count as seats here.
    EXPECT_EQ(app.GetSeatRankInfo(2, found), 0);
    EXPECT_EQ(app.GetSeatRankInfo(-1, found), 0);

    app.RemoveRankInfo(10); // seated: kept
    app.RemoveRankInfo(20); // a watcher leaving
    EXPECT_EQ(app.FindRankInfo(10, found), 1);
    EXPECT_EQ(app.FindRankInfo(20, found), 0);
    // Put back so that pruning has a watcher's record to keep; user 20 is still listed among the
    // watchers.
    app.InsertRankInfo(rank(20, 1020));
    app.PruneRankInfo(); // keeps seats 0 and 1 and the watchers
    std::vector<int> kept;
    // Users 12 and 30 drop out: chair 2 does not protect a record, and 30 is nowhere at the table.
    for (int user : {10, 11, 12, 20, 30})
        if (app.FindRankInfo(user, found))
            kept.push_back(user);
    EXPECT_EQ(kept, (std::vector<int>{10, 11, 20}));
}

TEST_F(ChessApp, PathsOfFiguresAndRecords)
{
    const std::string exe = folder.Path() + "/";
    // Only 1 selects the female figure; 0 and the unexpected 2 both give the male one.
    EXPECT_EQ(CChessApp::GetDefaultAvatarPath(1), exe + "skins/image/female.png");
    EXPECT_EQ(CChessApp::GetDefaultAvatarPath(0), exe + "skins/image/male.png");
    EXPECT_EQ(CChessApp::GetDefaultAvatarPath(2), exe + "skins/image/male.png");

    // Filled beforehand so that the empty path after the failed call shows the output was cleared.
    std::string path = "x";
    EXPECT_EQ(CChessApp::GetCharacterImagePath(3, path), 0); // no platform folder
    EXPECT_EQ(path, "");
    // ExePath names a program inside the platform folder. Its last part is dropped and the image
    // path added: ".../platform/lobby" becomes ".../platform/Share/Image/Character/3/135x270.png".
    folder.Write("system/wmrh.ini", "[SYSTEM]\r\nExePath=" + folder.Path() + "/platform/lobby\r\n");
    // The path is filled in although the result is 0: the result says whether the image exists,
    // not whether a path could be built.
    EXPECT_EQ(CChessApp::GetCharacterImagePath(3, path), 0);
    EXPECT_EQ(path, exe + "platform/Share/Image/Character/3/135x270.png");
    folder.Write("platform/Share/Image/Character/0/135x270.png", "png");
    // A negative figure number falls back to figure 0, whose image was just written.
    EXPECT_EQ(CChessApp::GetCharacterImagePath(-7, path), 1);
    EXPECT_EQ(path, exe + "platform/Share/Image/Character/0/135x270.png");

    ASSERT_EQ(CChessApp::GetRecordFolder(path), 1);
    EXPECT_EQ(path, exe + reinterpret_cast<const char*>(u8"棋谱"));
    // Nothing in this test makes the folder, so it exists because the call created it.
    EXPECT_TRUE(FolderExists(path));

    CChessApp app;
    app.GameState().redChair = 1;
    EXPECT_EQ(app.GetRedChair(), 1);
}

// The gate sits in PlayGameSound: ids and flags go through unchanged and in order while silence is
// 0.
TEST_F(ChessApp, GameSoundsAreSilentWithSilence)
{
    CChessApp app;
    app.PlayGameSound(2000, 5); // no output installed: nothing, and no harm
    std::vector<std::pair<int, unsigned>> played;
    app.SetSoundOutput([&](int id, unsigned flags) { played.emplace_back(id, flags); });
    app.PlayGameSound(2006, 4);
    app.PlayGameSound(2000, 5);
    app.PlayGameSound(29003, 1);
    EXPECT_EQ(played, (std::vector<std::pair<int, unsigned>>{{2006, 4}, {2000, 5}, {29003, 1}}));
    played.clear();
    // The output installed above stays in place, so the setting is read at each call and a change
    // of preferences works at once.
    app.Settings().silence = 1;
    app.PlayGameSound(2007, 4);
    app.PlayGameSound(29012, 1);
    EXPECT_TRUE(played.empty());
}

// The connection has no store of its own for the enter reply. It writes the state, moves and ranks
// into the application that owns it, and the checks read them back there. The reply is passed in
// directly, so no server is needed.
TEST_F(ChessApp, ConnectionKeepsTheEnterReplyInTheApplication)
{
    CChessApp app;
    app.Room().optionsB = kRoomB_Ranked;
    app.Seats()[0].userId = 1001;
    app.Seats()[1].userId = 2002;
    int refreshes = 0;
    app.SetRankColumnsRefresher([&] { ++refreshes; });

    // The game state, one server move (red rook 9,0 -> 8,0) and the seated players' rank records.
    RecordImage data(572 + 68 + 2 * 28);
    // Fields read back below: 124 is the game number, 128 the red chair, 452 the total minutes,
    // and 548 the count of moves that follow the state.
    data.Int(124, 4).Int(128, 1).Int(180, 1).Int(452, 20).Int(548, 1);
    data.Int(572 + 0, 9).Int(572 + 4, 9).Int(572 + 16, 8).Int(572 + 28, 2100).Int(572 + 32, 1).Int(572 + 36, -1);
    // The four chased entries at +44 to +56 get -1, the value for an unused entry; the image is
    // otherwise zero, and 0 is not that value.
    for (int i = 0; i < 4; ++i)
        data.Int(572 + 44 + 4 * static_cast<std::size_t>(i), -1);
    // The first rank record starts at 572 + 68 = 640 and the second at 640 + 28 = 668, each with
    // the user id first and the strength 4 bytes on.
    data.Int(640, 1001).Int(644, 1720).Int(668, 2002).Int(672, 1650);
    CChessConnection& connection = app.Connection();
    EXPECT_EQ(app.GetConnection(), &connection);
    connection.OnTableInfo(data.Data(), data.Size());

    EXPECT_EQ(app.GameState().gameNumber, 4);
    EXPECT_EQ(app.GetRedChair(), 1);
    EXPECT_EQ(app.GameState().totalMinutes, 20);
    EXPECT_EQ(app.GetGameStartInfo().size(), 572u);
    // The view points at the state itself and is no copy, so a write through it changes
    // GameState() too.
    EXPECT_EQ(app.GetGameStartInfo().data(), reinterpret_cast<unsigned char*>(&app.GameState()));
    ASSERT_EQ(app.ServerMoves().size(), 1u);
    EXPECT_EQ(app.ServerMoves()[0].toRow, 8);
    // The reply carries no text for the move; it is worked out while reading. For red, column 0 is
    // file nine, and going from row 9 to row 8 is one step forward.
    EXPECT_EQ(GbkToUtf8(app.ServerMoves()[0].text), reinterpret_cast<const char*>(u8"车九进一"));
    RankInfo rank{};
    ASSERT_EQ(app.GetSeatRankInfo(1, rank), 1);
    EXPECT_EQ(rank.strength, 1650);
    // One refresh for the reply, not one for each of its two records.
    EXPECT_EQ(refreshes, 1);
}

} // namespace
