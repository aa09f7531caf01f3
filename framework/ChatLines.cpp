/*
 * Builds the chat's own lines by filling GBK templates with names and numbers. The functions for
 * notifications share one pattern: check that the fixed part of the body is there, read its words
 * by offset, read texts through Field, and return an empty string when there is nothing to show.
 * Names go through ChatSafeName, mostly by way of ChatPlayerName, while chat and notice texts keep
 * their tags. Nothing is stored here; what a line says depends on the application's state and the
 * body at the time of the call.
 */
#include "framework/ChatLines.h"

#include "framework/BodyReader.h"
#include "framework/CGameApp.h"
#include "framework/CGameConnection.h"
#include "framework/TextUtils.h"
#include "platform/Text.h"

#include <array>

using namespace chat_lines;

namespace {

// FillText takes its values as text, so even a "%d" is given a string.
std::string Num(std::int64_t n) { return std::to_string(n); }

// A text field of a body: NUL-terminated, at most `field` bytes, never past the body, whole characters only (a
// lead byte whose trail byte the field or the body cut off is dropped, so it cannot join the line's next byte).
std::string Field(const BodyReader& r, std::size_t offset, std::size_t field)
{
    std::string text = r.Text(offset, field);
    std::size_t i = 0;
    while (i < text.size()) {
        if (!IsGbkLeadByte(static_cast<unsigned char>(text[i]))) {
            ++i;
        } else if (i + 1 < text.size()) {
            i += 2;
        } else {
            // Shortening to i also ends the loop, as i now equals the size.
            text.resize(i);
        }
    }
    return text;
}

// Someone looking on in an anonymous room does not count as seated, so the lines that test this
// still show him table numbers. TableChangedLine asks only for the room and stays silent for both.
bool AnonymousSeated(const CGameApp& app) { return app.IsAnonymousRoom() && !app.IsLookerOn(); }

// The name for a line, "我" (or another word) for the user's own id.
std::string NameOrSelf(const CGameApp& app, int userId, const char8_t* self)
{
    // Id 0 is left out so that a body naming nobody is not taken for the user while the own id is
    // 0 too.
    if (userId != 0 && userId == app.GetUserId())
        return Gbk(self);
    return ChatPlayerName(app, userId);
}

} // namespace

std::string ChatSafeName(std::string_view name)
{
    std::string out;
    // Only a starting size: each replaced "<" takes two bytes, so the result can grow past it.
    out.reserve(name.size());
    // "<" (0x3C) is never a trail byte of a GBK character, so a byte-wise replacement cannot split one.
    for (char c : name) {
        if (c == '<')
            out += Gbk(u8"＜");
        else
            out += c;
    }
    return out;
}

std::string ChatPlayerName(const CGameApp& app, int userId) { return ChatSafeName(app.GetPlayerName(userId)); }

std::string WelcomeLine(const CGameApp& app)
{
    const std::string room = ChatSafeName(app.GetRoomName());
    const std::string second = ChatSafeName(app.GetRoomSecondName());
    if (AnonymousSeated(app))
        return FillText(Gbk(u8" 欢迎来到<s=180,c=%d,e=b>%s\r\n<> 您的位置：%s \r\n"), {Num(kRoomName), room, second});
    // Tables count from 0 in the state and from 1 on the screen, so table 4 is shown as 5. The 1
    // is added in 64 bits because the largest int would overflow. The other lines with a table
    // number from the state do the same.
    return FillText(Gbk(u8" 欢迎来到<s=180,c=%d,e=b>%s\r\n<> 您的位置：%s 第%d桌\r\n"),
                {Num(kRoomName), room, second, Num(static_cast<std::int64_t>(app.GetTableNo()) + 1)});
}

std::string OwnChatEchoLine(const std::string& text)
{
    // The text goes in with its own tags working. The empty tag behind it has no keys and so
    // returns to the default format before the line ends.
    return FillText(Gbk(u8" 我说：%s%s<>\r\n"), {"<c=" + Num(kChatText) + ">", text});
}

// The empty tag in front ends whatever format came before. ParseMarkupTag reads three characters
// after "z=", so a number above 999 would be shown as another face.
std::string FaceText(int number) { return "<><z=" + Num(number) + ">"; }

std::string FaceEchoLine(int number) { return FillText(Gbk(u8" 我说：%s\r\n"), {FaceText(number)}); }

std::string WatcherEnterLine(const CGameApp& app, int userId)
{
    return FillText(Gbk(u8" <c=%d>%s进入旁观 \r\n"), {Num(kWatcher), ChatPlayerName(app, userId)});
}

std::string WatcherLeaveLine(const CGameApp& app, int userId)
{
    return FillText(Gbk(u8" <c=%d>%s退出旁观 \r\n"), {Num(kWatcher), ChatPlayerName(app, userId)});
}

std::string UserEnterTableLine(const CGameApp& app, const PlayerSlot& slot)
{
    // A user seated in an anonymous room gets no line about others changing tables;
    // UserLeaveTableLine keeps to the same rule.
    if (AnonymousSeated(app))
        return {};
    return FillText(Gbk(u8" <c=%d>%s进入第%d桌 \r\n"),
                {Num(kRed), ChatPlayerName(app, slot.userId), Num(static_cast<std::int64_t>(slot.tableNo) + 1)});
}

std::string UserLeaveTableLine(const CGameApp& app, const PlayerSlot& slot)
{
    if (AnonymousSeated(app))
        return {};
    // The user's own leaving is addressed as "您" without looking up a name, whereas
    // UserEnterTableLine uses the name for everybody.
    return FillText(Gbk(u8" <c=%d>%s离开第%d桌 \r\n"),
                {Num(kRed), NameOrSelf(app, slot.userId, u8"您"), Num(static_cast<std::int64_t>(slot.tableNo) + 1)});
}

std::string RandomTableLine(const CGameApp& app)
{
    // The anonymous wording leaves out the table number but still tells the user that the game
    // starts.
    if (AnonymousSeated(app))
        return Gbk(u8" <c=255>随机分桌成功，游戏开始\r\n");
    return FillText(Gbk(u8" <c=255>您已经被随机分配到第%d桌\r\n"), {Num(static_cast<std::int64_t>(app.GetTableNo()) + 1)});
}

std::string TableChangedLine(const CGameApp& app)
{
    if (app.IsAnonymousRoom())
        return {};
    return FillText(Gbk(u8" <c=255>您已经被换到第%d桌\r\n"), {Num(static_cast<std::int64_t>(app.GetTableNo()) + 1)});
}

std::string UserChatLine(const CGameApp& app, const void* body, std::size_t length)
{
    const BodyReader r(body, length);
    // Covers the fixed part only. The text from offset 48 may be shorter than its field, since
    // Field stops at the end of the body.
    if (!r.Has(0, 48))
        return {};
    // A sender who is not at the table has an empty name, and the line is dropped.
    const std::string name = ChatPlayerName(app, r.Word(0));
    if (name.empty())
        return {};
    return FillText(Gbk(u8" %s说：%s%s\r\n"), {name, "<c=" + Num(kChatText) + ">", Field(r, 48, kChatTextField)});
}

std::string ChatRecordLine(const CGameApp& app, const void* body, std::size_t length)
{
    const BodyReader r(body, length);
    if (!r.Has(0, 36))
        return {};
    const int kind = r.Word(8);
    std::string text = Field(r, 36, kChatTextField);
    // Kind 2 is a finished line and goes out as it stands, with no name added. Kind 8 is speech
    // and gets the speaker in front. Other kinds give nothing. No line break is added for either,
    // so one has to come with the text.
    if (kind == 2)
        return text;
    if (kind != 8)
        return {};
    // The own id becomes "我" without a look-up, so only another user's missing name drops the
    // line.
    const std::string name = NameOrSelf(app, r.Word(0), u8"我");
    if (name.empty())
        return {};
    return FillText(Gbk(u8" %s说：%s"), {name, text});
}

std::string PlayerCalledLine(const CGameApp& app, const void* body, std::size_t length)
{
    const BodyReader r(body, length);
    // The caller's id is at offset 0 and the called player's at 16, which makes 20 bytes the least
    // that can be read.
    if (!r.Has(0, 20))
        return {};
    return FillText(Gbk(u8" %s呼叫 <c=%d>%s\r\n"),
                {ChatPlayerName(app, r.Word(0)), Num(kCallee), ChatPlayerName(app, r.Word(16))});
}

std::string ScoreAmuletLines(const CGameApp& app, const void* body, std::size_t length)
{
    const BodyReader r(body, length);
    // Bit 0 of the first word must be set for the table behind it to be used. The 68 bytes are
    // that word, eight user ids from offset 4 and eight point counts from 36.
    if (!r.Has(0, 68) || (r.Word(0) & 1) == 0)
        return {};
    std::string lines;
    for (std::size_t i = 0; i < 8; ++i) {
        // Ids and points are parallel arrays: for i = 2 the id is at 12 and the points at 44.
        const int userId = r.Word(4 + 4 * i);
        const int points = r.Word(36 + 4 * i);
        const std::string name = ChatPlayerName(app, userId);
        // Skips one entry, not the notice: each player who is at the table, is a member and got
        // points back has a line of his own.
        if (name.empty() || !app.IsMember(userId) || points <= 0)
            continue;
        lines += FillText(Gbk(u8" <c=%d>%s<>发动<c=%d>会员积分护身符<>技能，补回<c=%d>%d<>分\r\n"),
                      {Num(kAmulet), name, Num(kAmulet), Num(kRed), Num(points)});
    }
    return lines;
}

std::string SafeBoxLines(const CGameApp& app, const void* body, std::size_t length)
{
    const BodyReader r(body, length);
    // Seven words are needed because kind 3 reads the last one, at offset 24.
    if (!r.Has(0, 28))
        return {};
    const std::string name = ChatPlayerName(app, r.Word(0));
    const int kind = r.Word(8);
    const std::string amount = Num(r.Word(12));
    const std::string balance = Num(r.Word(16));
    const int baseSilver = r.Word(20);
    std::string line;
    switch (kind) {
    case 1:
        line = FillText(Gbk(u8"【保险箱】<c=255>%s<>从保险箱中取出<c=255>%d<>两银子, 现有<c=255>%d<>两银子 \r\n"),
                    {name, amount, balance});
        break;
    case 2:
        line = FillText(Gbk(u8"【保险箱】<c=255>%s<>存入<c=255>%d<>两银子到保险箱, 现有<c=255>%d<>两银子 \r\n"),
                    {name, amount, balance});
        break;
    case 3:
        // The word at 24 chooses where the money went, and the balance is not shown for this kind.
        line = FillText(Gbk(u8"<c=255>【系统】<>%s领取了低保到%s, 共<c=255>%d<>两银子 \r\n"),
                    {name, r.Word(24) != 0 ? Gbk(u8"后备箱") : Gbk(u8"游戏"), amount});
        break;
    case 4:
        line = FillText(Gbk(u8" <z=lk系统通知> <c=255>%s<>领取了<c=255>%d<>两银子奖励到游戏, 现有<c=255>%d<>两银子 \r\n"),
                    {name, amount, balance});
        break;
    // An unknown kind writes no line of its own, but the base silver line below can still follow.
    default:
        break;
    }
    if (baseSilver > 0) {
        // The second line carries the same label as the first: system for kinds 3 and 4, safe box
        // for the others.
        if (kind == 3 || kind == 4)
            line += FillText(Gbk(u8"<c=255>【系统】<>当前基础银为<c=255>%d<>两 \r\n"), {Num(baseSilver)});
        else
            line += FillText(Gbk(u8"【保险箱】当前基础银为<c=255>%d<>两 \r\n"), {Num(baseSilver)});
    }
    return line;
}

std::string RechargeLine(const CGameApp& app, const void* body, std::size_t length)
{
    const BodyReader r(body, length);
    if (!r.Has(0, 44))
        return {};
    const int userId = r.Word(0);
    const int destination = r.Word(4);
    const int currency = r.Word(8);
    const int gameId = r.Word(12);
    const std::string total = Num(r.Word(24));
    const std::string amount = Num(r.Word(32));
    const int flags = r.Word(40);
    std::string prefix;
    // Bit 0 wins over bit 1, so flags 3 read as a plain recharge. With neither bit set the prefix
    // stays empty.
    if (flags & 1)
        prefix = Gbk(u8"充值成功 ");
    else if (flags & 2)
        prefix = Gbk(u8"充值活动奖励成功 ");

    // The currency prepares two wordings and the destination then uses one of them: `amountText`
    // for the two boxes, `result`, which already holds the prefix and the new total, for money
    // that went into a game.
    std::string amountText;
    std::string result;
    switch (currency) {
    case 0:
        amountText = FillText(Gbk(u8"银子<c=255>%d<>两"), {amount});
        result = FillText(Gbk(u8"%s得到了<c=255>%d<>两银子, 现有<c=255>%d<>两银子 \r\n"), {prefix, amount, total});
        break;
    case 1:
        amountText = FillText(Gbk(u8"积分<c=255>%d<>"), {amount});
        result = FillText(Gbk(u8"%s得到了<c=255>%d<>积分, 现有<c=255>%d<>积分 \r\n"), {prefix, amount, total});
        break;
    case 2:
        amountText = FillText(Gbk(u8"通宝<c=255>%d<>"), {amount});
        result = FillText(Gbk(u8"%s得到了<c=255>%d<>通宝, 现有<c=255>%d<>通宝 \r\n"), {prefix, amount, total});
        break;
    default:
        // Without a known currency there is no amount to word, so a general line is returned
        // whatever the destination is.
        return Gbk(u8" <z=lk系统通知> 充值成功 \r\n");
    }
    switch (destination) {
    case 0:
        return FillText(Gbk(u8" <z=lk系统通知> 您%s得到了%s, 请到保险箱领取 \r\n"), {prefix, amountText});
    case 1:
        return FillText(Gbk(u8" <z=lk系统通知> 您%s得到了%s, 请到后备箱领取 \r\n"), {prefix, amountText});
    case 2:
        // The game is compared before the user. With destination 2, currency 0, flags 1, amount
        // 100 and total 500, the user's own notice for this game says that he got 100 silver and
        // now has 500.
        if (gameId != app.GetGameId())
            return FillText(Gbk(u8" <z=lk系统通知> 您在其他游戏%s"), {result});
        if (userId == app.GetUserId())
            return FillText(Gbk(u8" <z=lk系统通知> 您%s"), {result});
        return FillText(Gbk(u8" <z=lk系统通知> 玩家[%s]%s"), {ChatPlayerName(app, userId), result});
    default:
        return {};
    }
}

std::string GameScoreLine(const CGameApp& app, const void* body, std::size_t length)
{
    const BodyReader r(body, length);
    if (!r.Has(0, 16))
        return {};
    // Table and chair are shown just as the body gives them, with no 1 added. The window title is
    // treated like a name, so a "<" in it cannot open a tag.
    return FillText(Gbk(u8"<c=255>【系统】<>您刚刚进行的[%s]游戏桌号[%d]，椅子号[%d],结果为：积分<c=255>%d<>。 \r\n"),
                {ChatSafeName(app.GetWindowTitle()), Num(r.Word(4)), Num(r.Word(8)), Num(r.Word(12))});
}

namespace {
// The name of a clothes or membership line: none for another user's watcher, "我" for the user.
std::string NoticeName(const CGameApp& app, int userId)
{
    // An empty name makes both callers drop the line. The user's own notice passes even while he
    // is a watcher himself.
    if (userId != app.GetUserId() && app.IsWatcher(userId))
        return {};
    return NameOrSelf(app, userId, u8"我");
}
} // namespace

std::string NewClothesLine(const CGameApp& app, const void* body, std::size_t length)
{
    const BodyReader r(body, length);
    if (!r.Has(0, 12))
        return {};
    const std::string name = NoticeName(app, r.Word(0));
    if (name.empty())
        return {};
    return FillText(Gbk(u8" <c=255>%s穿上了一件新服装! \r\n"), {name});
}

std::string MembershipLine(const CGameApp& app, const void* body, std::size_t length)
{
    const BodyReader r(body, length);
    if (!r.Has(0, 12))
        return {};
    const std::string name = NoticeName(app, r.Word(0));
    if (name.empty())
        return {};
    // The word at 8 tells the two events apart: non-zero for a membership gained, 0 for one that
    // ran out.
    if (r.Word(8) != 0)
        return FillText(Gbk(u8" <c=255>%s成为了会员 \r\n"), {name});
    return FillText(Gbk(u8" <c=255>%s的会员身份到期 \r\n"), {name});
}

namespace {
// The counters of a lottery notice as the chat shows them: `at` holds the body offsets of the notice id, the games
// left, played and per draw, the most and the used draws (the two notices order them differently).
std::string LotteryCountsLine(const CGameApp& app, const void* body, std::size_t length, std::size_t size,
                              const std::array<std::size_t, 6>& at)
{
    const BodyReader r(body, length);
    // `size` is both the length of the fixed part and the offset of the text behind it. Each
    // offset in `at` must leave four bytes before `size`, since this is the only check made for
    // them.
    if (!r.Has(0, size))
        return {};
    std::string text = Field(r, size, kNoticeTextField);
    // A text sent with the notice replaces the counters altogether.
    if (!text.empty())
        return text;
    return FillText(Gbk(u8"myID=%d, ntfID=%d, \r\n剩余：%d, 已玩：%d, %d局一抽, 最大：%d, 已用：%d\r\n"),
                    {Num(app.GetUserId()), Num(r.Word(at[0])), Num(r.Word(at[1])), Num(r.Word(at[2])),
                     Num(r.Word(at[3])), Num(r.Word(at[4])), Num(r.Word(at[5]))});
}
} // namespace

std::string LotteryInfoLine(const CGameApp& app, const void* body, std::size_t length)
{
    // The counters end at byte 24, but the text starts only at 40.
    return LotteryCountsLine(app, body, length, 40, {0, 4, 8, 12, 16, 20});
}

std::string LotteryInfo2Line(const CGameApp& app, const void* body, std::size_t length)
{
    // Offsets stand in the order the line prints them, not in body order: left at 12, played at
    // 16, games per draw at 8, most at 4, used at 20.
    return LotteryCountsLine(app, body, length, 24, {0, 12, 16, 8, 4, 20});
}

std::string LotteryResultLine(const void* body, std::size_t length)
{
    const BodyReader r(body, length);
    if (!r.Has(0, 48))
        return {};
    const int status = r.Word(4);
    const int value = r.Word(8);
    // Sixteen bytes from 32 reach exactly to 48, where the code begins.
    const std::string prize = Field(r, 32, kPrizeTextField);
    // In these cases the prize field carries a message and is shown alone. Status 0 with value 5
    // is a win, and so is status 1 with value 0.
    if (status < 0 || (status == 0 && value == 0))
        return FillText(Gbk(u8"<c=255>【系统】<>%s\r\n"), {prize});
    const std::string counts = FillText(Gbk(u8"剩余：%d, 已玩：%d, %d局一抽, 最大：%d, 已用：%d\r\n"),
                                    {Num(r.Word(12)), Num(r.Word(20)), Num(r.Word(24)), Num(r.Word(28)), Num(r.Word(16))});
    const std::string code = Field(r, 48, kCodeTextField);
    // Without a code the value follows the prize name; with one, the code is shown and the value
    // is not.
    if (code.empty())
        return FillText(Gbk(u8"抽中%s%d\r\n"), {prize, Num(value)}) + counts;
    return FillText(Gbk(u8"抽中%s, 代号%s\r\n"), {prize, code}) + counts;
}

std::string LotteryBroadcastLine(const void* body, std::size_t length)
{
    const BodyReader r(body, length);
    // Only a broadcast whose word at 16 is 1 is shown.
    if (!r.Has(0, 52) || r.Word(16) != 1)
        return {};
    // The sender's 32 bytes from 20 end at 52, where the message starts. The sender is made safe
    // like a name, while the message keeps its tags.
    return FillText(Gbk(u8"<c=255>【系统】<>收到广播[抽奖]\r\n来自:%s, 信息:%s\r\n"),
                {ChatSafeName(Field(r, 20, kSenderTextField)), Field(r, 52, kNoticeTextField)});
}

std::string SystemNoticeLine(const void* body, std::size_t length)
{
    const BodyReader r(body, length);
    if (!r.Has(0, 16))
        return {};
    return FillText(Gbk(u8"<c=255>【系统】<>%s\r\n"), {Field(r, 16, kNoticeTextField)});
}

std::string ChatInputText(std::string_view utf8)
{
    // Converted first because the limit counts GBK bytes: a Chinese character mostly takes three
    // bytes in UTF-8 but two in GBK. The 61 bytes hold 30 such characters, and the odd byte is
    // left unused.
    return GbkCut(Utf8ToGbk(utf8), CGameConnection::kChatTextBytes);
}
