/*
 * Checks the texts shown in the chat window: formatters turn raw notification bodies, player slots
 * and the user's own input into GBK lines with colour and size tags. The fixture fills a CGameApp
 * with a table, two seated players and a watcher, because the formatters look up names and table
 * data there. Bodies are built as RecordImage, with integers and texts put at fixed offsets, and
 * most results are converted to UTF-8 for comparison with the literals. A body that is null, too
 * short or of a kind without a line gives an empty string.
 */
#include "framework/ChatLines.h"

#include "RecordImage.h"
#include "framework/CGameApp.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

constexpr int kOwnId = 1001;
constexpr int kRival = 2002;
constexpr int kWatcherId = 3003;

// The UTF-8 of a GBK line, and a UTF-8 literal as bytes, to compare lines with the source's literals.
std::string U(const std::string& gbk) { return GbkToUtf8(gbk); }
std::string S(const char8_t* utf8) { return reinterpret_cast<const char*>(utf8); }
std::string G(const char8_t* utf8) { return Gbk(utf8); }

class ChatLines : public ::testing::Test
{
protected:
    // The names set here are what the expected lines contain; a test that adds a player or changes
    // a status does so on top of this state, and gtest builds a new fixture for each test.
    ChatLines() : app("qnbe", 31310, 6, 1)
    {
        app.Launch().userId = kOwnId;
        // A recharge body with 77 at offset 12 is meant for this game; with 5 there, the line
        // speaks of another game.
        app.Launch().gameId = 77;
        // Table numbers count from 0 and are shown plus one, so 4 appears as 第5桌; the score result
        // line prints the number from its body unchanged.
        app.Launch().tableNo = 4;
        app.Launch().chairNo = 0;
        GbkCopyField(app.Launch().windowTitle, sizeof app.Launch().windowTitle, G(u8"中国象棋"));
        GbkCopyField(app.Room().roomName, sizeof app.Room().roomName, G(u8"新手房"));
        GbkCopyField(app.Room().roomName2, sizeof app.Room().roomName2, G(u8"一区"));
        Seat(0, kOwnId, G(u8"我自己"));
        Seat(1, kRival, G(u8"对手甲"));
        PlayerSlot& w = app.Watchers()[0];
        w.userId = kWatcherId;
        w.lookerOn = 1;
        w.chairNo = 1;
        GbkCopyField(w.userName, sizeof w.userName, G(u8"观众乙"));
    }
    void Seat(int chair, int userId, const std::string& name)
    {
        PlayerSlot& s = app.Seats()[static_cast<std::size_t>(chair)];
        s.userId = userId;
        s.chairNo = chair;
        s.tableNo = 4;
        GbkCopyField(s.userName, sizeof s.userName, name);
    }
    void Anonymous(bool watching)
    {
        // The flag is only ever set, so a test has to finish its checks of the ordinary room
        // before the first call; later calls change only lookerOn.
        app.Room().optionsB |= kRoomB_Anonymous;
        app.Launch().lookerOn = watching ? 1 : 0;
    }
    CGameApp app;
};

// One formatter on one realistic body.
struct BodyCase {
    const char* name;
    std::function<std::string(const CGameApp&, const void*, std::size_t)> line;
    RecordImage body;
    const char8_t* expected; // UTF-8
};

RecordImage Img(std::size_t n) { return RecordImage(n); }

TEST_F(ChatLines, EveryNotificationBodyGivesItsLine)
{
    // Takes the app and drops it, so the lottery result, broadcast and notice formatters can share
    // the table with the others.
    const auto app2 = [](auto f) {
        return [f](const CGameApp&, const void* b, std::size_t n) { return f(b, n); };
    };
    // Int and Text take a byte offset first. In the SafeBoxLines bodies, offset 8 chooses the
    // wording (1 take out, 2 put in, 3 relief, 4 reward), 12 is the amount, 16 the balance, 20 the
    // base silver, and 24 tells backup box from game. A nonzero base adds a second line: 100 at
    // offset 20 gives the 当前基础银为 line after the deposit. In the RechargeLine bodies offset 4 is
    // the destination, 8 the currency, 24 the balance and 32 the amount.
    BodyCase cases[] = {
        {"chat", UserChatLine, Img(112).Int(0, kRival).Text(48, G(u8"你好<c=255>红")),
         u8" 对手甲说：<c=8421440>你好<c=255>红\r\n"},
        {"chat record kind 2", ChatRecordLine, Img(100).Int(0, kRival).Int(8, 2).Text(36, G(u8"<c=255>记录\r\n")),
         u8"<c=255>记录\r\n"},
        {"chat record kind 8 own", ChatRecordLine, Img(100).Int(0, kOwnId).Int(8, 8).Text(36, G(u8"旧话")),
         u8" 我说：旧话"},
        {"chat record kind 8 other", ChatRecordLine, Img(100).Int(0, kRival).Int(8, 8).Text(36, G(u8"旧话")),
         u8" 对手甲说：旧话"},
        {"call", PlayerCalledLine, Img(40).Int(0, kRival).Int(16, kOwnId).Int(20, 0),
         u8" 对手甲呼叫 <c=32768>我自己\r\n"},
        {"safe box take", SafeBoxLines, Img(28).Int(0, kOwnId).Int(4, 0).Int(8, 1).Int(12, 500).Int(16, 1500),
         u8"【保险箱】<c=255>我自己<>从保险箱中取出<c=255>500<>两银子, 现有<c=255>1500<>两银子 \r\n"},
        {"safe box save with base", SafeBoxLines,
         Img(28).Int(0, kOwnId).Int(8, 2).Int(12, 300).Int(16, 700).Int(20, 100),
         u8"【保险箱】<c=255>我自己<>存入<c=255>300<>两银子到保险箱, 现有<c=255>700<>两银子 \r\n"
         u8"【保险箱】当前基础银为<c=255>100<>两 \r\n"},
        {"relief to backup box", SafeBoxLines, Img(28).Int(0, kOwnId).Int(8, 3).Int(12, 2000).Int(20, 50).Int(24, 1),
         u8"<c=255>【系统】<>我自己领取了低保到后备箱, 共<c=255>2000<>两银子 \r\n"
         u8"<c=255>【系统】<>当前基础银为<c=255>50<>两 \r\n"},
        {"relief to game", SafeBoxLines, Img(28).Int(0, kOwnId).Int(8, 3).Int(12, 2000),
         u8"<c=255>【系统】<>我自己领取了低保到游戏, 共<c=255>2000<>两银子 \r\n"},
        {"reward", SafeBoxLines, Img(28).Int(0, kRival).Int(8, 4).Int(12, 80).Int(16, 880),
         u8" <z=lk系统通知> <c=255>对手甲<>领取了<c=255>80<>两银子奖励到游戏, 现有<c=255>880<>两银子 \r\n"},
        {"safe box other kind", SafeBoxLines, Img(28).Int(0, kOwnId).Int(8, 9).Int(12, 1), u8""},
        {"recharge silver to safe box", RechargeLine, Img(116).Int(0, kOwnId).Int(4, 0).Int(8, 0).Int(32, 1000).Int(40, 1),
         u8" <z=lk系统通知> 您充值成功 得到了银子<c=255>1000<>两, 请到保险箱领取 \r\n"},
        {"recharge score to backup box", RechargeLine, Img(116).Int(0, kOwnId).Int(4, 1).Int(8, 1).Int(32, 20).Int(40, 2),
         u8" <z=lk系统通知> 您充值活动奖励成功 得到了积分<c=255>20<>, 请到后备箱领取 \r\n"},
        {"recharge into this game, own", RechargeLine,
         Img(116).Int(0, kOwnId).Int(4, 2).Int(8, 2).Int(12, 77).Int(24, 90).Int(32, 30),
         u8" <z=lk系统通知> 您得到了<c=255>30<>通宝, 现有<c=255>90<>通宝 \r\n"},
        {"recharge into this game, other player", RechargeLine,
         Img(116).Int(0, kRival).Int(4, 2).Int(8, 0).Int(12, 77).Int(24, 5000).Int(32, 1000).Int(40, 1),
         u8" <z=lk系统通知> 玩家[对手甲]充值成功 得到了<c=255>1000<>两银子, 现有<c=255>5000<>两银子 \r\n"},
        {"recharge into another game", RechargeLine,
         Img(116).Int(0, kOwnId).Int(4, 2).Int(8, 1).Int(12, 5).Int(24, 300).Int(32, 100),
         u8" <z=lk系统通知> 您在其他游戏得到了<c=255>100<>积分, 现有<c=255>300<>积分 \r\n"},
        {"recharge other currency", RechargeLine, Img(116).Int(0, kOwnId).Int(8, 7), u8" <z=lk系统通知> 充值成功 \r\n"},
        {"recharge other destination", RechargeLine, Img(116).Int(0, kOwnId).Int(4, 5), u8""},
        {"score result", GameScoreLine, Img(16).Int(0, kOwnId).Int(4, 4).Int(8, 0).Int(12, -12),
         u8"<c=255>【系统】<>您刚刚进行的[中国象棋]游戏桌号[4]，椅子号[0],结果为：积分<c=255>-12<>。 \r\n"},
        {"clothes of a player", NewClothesLine, Img(12).Int(0, kRival).Int(8, 3), u8" <c=255>对手甲穿上了一件新服装! \r\n"},
        {"own clothes", NewClothesLine, Img(12).Int(0, kOwnId).Int(8, 3), u8" <c=255>我穿上了一件新服装! \r\n"},
        {"clothes of a watcher", NewClothesLine, Img(12).Int(0, kWatcherId).Int(8, 3), u8""},
        {"became member", MembershipLine, Img(12).Int(0, kRival).Int(8, 1), u8" <c=255>对手甲成为了会员 \r\n"},
        {"membership ended", MembershipLine, Img(12).Int(0, kOwnId).Int(8, 0), u8" <c=255>我的会员身份到期 \r\n"},
        {"lottery info text", LotteryInfoLine, Img(104).Int(0, 9).Text(40, G(u8"今日抽奖已开始\r\n")),
         u8"今日抽奖已开始\r\n"},
        {"lottery info counts", LotteryInfoLine, Img(104).Int(0, 9).Int(4, 3).Int(8, 12).Int(12, 5).Int(16, 10).Int(20, 2),
         u8"myID=1001, ntfID=9, \r\n剩余：3, 已玩：12, 5局一抽, 最大：10, 已用：2\r\n"},
        {"lottery info 2 counts", LotteryInfo2Line,
         Img(88).Int(0, 9).Int(4, 2).Int(8, 5).Int(12, 3).Int(16, 12).Int(20, 10),
         u8"myID=1001, ntfID=9, \r\n剩余：3, 已玩：12, 5局一抽, 最大：2, 已用：10\r\n"},
        {"lottery info 2 text", LotteryInfo2Line, Img(88).Text(24, G(u8"活动结束")), u8"活动结束"},
        {"lottery result prize", app2(LotteryResultLine),
         Img(80).Int(4, 1).Int(8, 500).Int(12, 3).Int(16, 2).Int(20, 12).Int(24, 5).Int(28, 10).Text(32, G(u8"银子")),
         u8"抽中银子500\r\n剩余：3, 已玩：12, 5局一抽, 最大：10, 已用：2\r\n"},
        {"lottery result code", app2(LotteryResultLine),
         Img(80).Int(4, 1).Int(8, 1).Int(12, 3).Int(16, 2).Int(20, 12).Int(24, 5).Int(28, 10).Text(32, G(u8"话费卡"))
             .Text(48, "A7K2"),
         u8"抽中话费卡, 代号A7K2\r\n剩余：3, 已玩：12, 5局一抽, 最大：10, 已用：2\r\n"},
        {"lottery result refused", app2(LotteryResultLine), Img(80).Int(4, -1).Text(32, G(u8"次数不足")),
         u8"<c=255>【系统】<>次数不足\r\n"},
        {"lottery broadcast", app2(LotteryBroadcastLine),
         Img(180).Int(16, 1).Text(20, G(u8"幸运<儿")).Text(52, G(u8"抽中大奖")),
         u8"<c=255>【系统】<>收到广播[抽奖]\r\n来自:幸运＜儿, 信息:抽中大奖\r\n"},
        {"lottery broadcast other kind", app2(LotteryBroadcastLine), Img(180).Int(16, 2).Text(52, "x"), u8""},
        {"system notice", app2(SystemNoticeLine), Img(272).Text(16, G(u8"服务器将在<c=255>5<>分钟后维护")),
         u8"<c=255>【系统】<>服务器将在<c=255>5<>分钟后维护\r\n"},
    };
    for (const BodyCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(U(c.line(app, c.body.Data(), c.body.Size())), S(c.expected));
        // A body one byte short of what its line reads (or of its text's start) gives nothing.
        std::size_t need = 0;
        // need ends at the shortest length that yields a line. A case whose line is empty at every
        // length leaves it at Size() + 1, and the check below is skipped.
        while (need <= c.body.Size() && c.line(app, c.body.Data(), need).empty())
            ++need;
        if (need > 0 && need <= c.body.Size()) {
            EXPECT_TRUE(c.line(app, c.body.Data(), need - 1).empty());
        }
        EXPECT_TRUE(c.line(app, nullptr, 4096).empty());
        EXPECT_TRUE(c.line(app, c.body.Data(), 4).empty());
    }
}

TEST_F(ChatLines, ChatNeedsAKnownNameAndStopsAtTheBodyOrTheField)
{
    // 999 is in no seat and no watcher slot, so there is no name to put before the text and the
    // whole line is dropped.
    RecordImage stranger = Img(112).Int(0, 999).Text(48, "hi");
    EXPECT_TRUE(UserChatLine(app, stranger.Data(), stranger.Size()).empty());
    // No NUL anywhere: the text ends with the body, and a lead byte cut off by the body end is dropped.
    RecordImage full = Img(60).Int(0, kRival).Fill(48, 12, 'x');
    full.Text(58, "\xC4");
    // Size 59 ends the body right behind the lead byte at 58, leaving the ten x bytes at 48 to 57
    // as the text.
    EXPECT_EQ(UserChatLine(app, full.Data(), 59), G(u8" 对手甲说：<c=8421440>") + "xxxxxxxxxx" + "\r\n");
    // A huge text is cut to its field.
    RecordImage big = Img(48 + 4000).Int(0, kRival).Fill(48, 4000, 'y');
    const std::string line = UserChatLine(app, big.Data(), big.Size());
    EXPECT_EQ(line.size(), G(u8" 对手甲说：<c=8421440>").size() + chat_lines::kChatTextField + 2);
}

TEST_F(ChatLines, NamesCannotOpenTags)
{
    Seat(2, 4004, "<l=http://evil.example/,e=l>x");
    // Only the opening bracket is exchanged for its full-width form. A lone closing bracket may
    // stay, since without an opening one the rest is plain text to the markup parser.
    EXPECT_EQ(U(WatcherEnterLine(app, 4004)), S(u8" <c=2906200>＜l=http://evil.example/,e=l>x进入旁观 \r\n"));
    // A GBK name whose trail bytes look like ASCII stays whole.
    const std::string name = G(u8"表"); // 0xB1 0xED
    Seat(3, 5005, name + "\\|");
    EXPECT_EQ(ChatPlayerName(app, 5005), name + "\\|");
    EXPECT_EQ(ChatSafeName("a<b<"), G(u8"a＜b＜"));
}

TEST_F(ChatLines, TableLinesAndTheAnonymousRoom)
{
    const PlayerSlot& rival = app.Seats()[1];
    const PlayerSlot& own = app.Seats()[0];
    EXPECT_EQ(U(WelcomeLine(app)), S(u8" 欢迎来到<s=180,c=10715996,e=b>新手房\r\n<> 您的位置：一区 第5桌\r\n"));
    EXPECT_EQ(U(UserEnterTableLine(app, rival)), S(u8" <c=255>对手甲进入第5桌 \r\n"));
    EXPECT_EQ(U(UserLeaveTableLine(app, rival)), S(u8" <c=255>对手甲离开第5桌 \r\n"));
    EXPECT_EQ(U(UserLeaveTableLine(app, own)), S(u8" <c=255>您离开第5桌 \r\n"));
    EXPECT_EQ(U(RandomTableLine(app)), S(u8" <c=255>您已经被随机分配到第5桌\r\n"));
    EXPECT_EQ(U(TableChangedLine(app)), S(u8" <c=255>您已经被换到第5桌\r\n"));
    EXPECT_EQ(U(WatcherLeaveLine(app, kWatcherId)), S(u8" <c=2906200>观众乙退出旁观 \r\n"));

    // A seated player in an anonymous room is not told the table: the welcome line loses its 第5桌,
    // and entering and leaving give no line.
    Anonymous(false);
    EXPECT_EQ(U(WelcomeLine(app)), S(u8" 欢迎来到<s=180,c=10715996,e=b>新手房\r\n<> 您的位置：一区 \r\n"));
    EXPECT_TRUE(UserEnterTableLine(app, rival).empty());
    EXPECT_TRUE(UserLeaveTableLine(app, rival).empty());
    EXPECT_EQ(U(RandomTableLine(app)), S(u8" <c=255>随机分桌成功，游戏开始\r\n"));
    EXPECT_TRUE(TableChangedLine(app).empty());

    // The room flag is set already; what changes is that the user now watches, which brings the
    // table number back.
    Anonymous(true);
    EXPECT_EQ(U(WelcomeLine(app)), S(u8" 欢迎来到<s=180,c=10715996,e=b>新手房\r\n<> 您的位置：一区 第5桌\r\n"));
    EXPECT_EQ(U(UserEnterTableLine(app, rival)), S(u8" <c=255>对手甲进入第5桌 \r\n"));
    EXPECT_EQ(U(RandomTableLine(app)), S(u8" <c=255>您已经被随机分配到第5桌\r\n"));
    EXPECT_TRUE(TableChangedLine(app).empty()); // no table change line in an anonymous room at all
}

TEST_F(ChatLines, ScoreAmuletOnlyForMembersWithPoints)
{
    // Only the slot with status 1 is treated as a member, so at first the user's own 5 points give
    // no line.
    app.Seats()[1].status = 1; // member
    app.Seats()[0].status = 0;
    // Ids at 4, 8 and 12 pair up with points at 36, 40 and 44: 1001 has 5, 2002 has 7. 999 is at
    // no seat, so its 3 points do not show.
    RecordImage body = Img(68).Int(0, 1).Int(4, kOwnId).Int(8, kRival).Int(12, 999).Int(36, 5).Int(40, 7).Int(44, 3);
    EXPECT_EQ(U(ScoreAmuletLines(app, body.Data(), body.Size())),
              S(u8" <c=15114240>对手甲<>发动<c=15114240>会员积分护身符<>技能，补回<c=255>7<>分\r\n"));
    app.Seats()[0].status = 1;
    EXPECT_EQ(U(ScoreAmuletLines(app, body.Data(), body.Size())),
              S(u8" <c=15114240>我自己<>发动<c=15114240>会员积分护身符<>技能，补回<c=255>5<>分\r\n"
              u8" <c=15114240>对手甲<>发动<c=15114240>会员积分护身符<>技能，补回<c=255>7<>分\r\n"));
    // The same body is changed in place, so from here on the rival's entry has nothing to report
    // and only the user's own line is left.
    body.Int(40, 0);
    EXPECT_EQ(U(ScoreAmuletLines(app, body.Data(), body.Size())),
              S(u8" <c=15114240>我自己<>发动<c=15114240>会员积分护身符<>技能，补回<c=255>5<>分\r\n"));
    body.Int(0, 2); // flag bit 0 clear
    EXPECT_TRUE(ScoreAmuletLines(app, body.Data(), body.Size()).empty());
}

TEST_F(ChatLines, OwnSendsAndTheInputText)
{
    // The echo closes its colour with an empty tag before the line end, unlike the line for
    // another player's chat.
    EXPECT_EQ(U(OwnChatEchoLine(G(u8"好棋"))), S(u8" 我说：<c=8421440>好棋<>\r\n"));
    EXPECT_EQ(FaceText(7), "<><z=7>");
    EXPECT_EQ(U(FaceEchoLine(12)), S(u8" 我说：<><z=12>\r\n"));

    // Input arrives as UTF-8 and leaves as GBK, so the byte limit below counts GBK bytes: 象 takes
    // two, not three.
    EXPECT_EQ(ChatInputText(reinterpret_cast<const char*>(u8"你好")), G(u8"你好"));
    // Characters GBK lacks (emoji from an input method) become "?" before the cut.
    EXPECT_EQ(ChatInputText(reinterpret_cast<const char*>(u8"好😀棋")), G(u8"好") + "?" + G(u8"棋"));
    // 61 bytes at most, never half a character: 30 characters are 60 bytes, the 31st does not fit.
    std::string many;
    for (int i = 0; i < 40; ++i)
        many += reinterpret_cast<const char*>(u8"象");
    EXPECT_EQ(ChatInputText(many).size(), 60u);
    // One single-byte character shifts the pairs: 1 + 30 * 2 = 61, which uses the limit fully.
    EXPECT_EQ(ChatInputText("a" + many).size(), 61u);
    EXPECT_EQ(ChatInputText(std::string(100, 'x')), std::string(61, 'x'));
    // Bytes that are no UTF-8 never turn into bytes that are no GBK.
    const std::string out = ChatInputText("ok\xFF\xC3");
    // EF BF BD is the UTF-8 of the replacement character U+FFFD; finding none after converting
    // back shows that the conversion met no invalid GBK.
    EXPECT_EQ(GbkToUtf8(out).find("\xEF\xBF\xBD"), std::string::npos);
}

} // namespace
