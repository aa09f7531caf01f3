/*
 * Routes a server message by its id to a handler, and reports whether the id is known. A typical
 * handler checks that the body holds the fields it reads, updates the application's player slots,
 * then tells the table, chat and player views, so a view that looks at a slot finds the new
 * values. Handlers for a finished game build a timed notice box instead. The views are looked up
 * through the application's frame whenever they are needed, and a missing one is skipped. Where a
 * slot is to be cleared, the views are told first, because they are handed that slot.
 */
#include "framework/CGameNotify.h"

#include "framework/AppBodies.h"
#include "framework/AppUiLink.h"
#include "framework/BodyReader.h"
#include "framework/CGameApp.h"
#include "framework/CGameConnection.h"
#include "framework/CLobbyInterface.h"
#include "framework/ChatViewHooks.h"
#include "framework/NotifyIds.h"
#include "framework/PlayerViewHooks.h"
#include "framework/TableViewHooks.h"
#include "framework/TextUtils.h"
#include "framework/WaitText.h"
#include "platform/Text.h"

#include <cstdio>

namespace {

// Field layouts the router reads itself (the other bodies go through framework/AppBodies.h).
constexpr std::size_t kStatsEntry = 52;
// Upper limit for the period count claimed by the body; it matches the room between the two arrays
// below.
constexpr std::size_t kClosedHoursPeriods = 8;
// Eight 4-byte start times from 28 end at 28 + 8 * 4 = 60, exactly where the end times begin. A
// body that reaches an end time therefore holds the matching start as well, which is why
// ClosedHoursText measures only the end array.
constexpr std::size_t kClosedHoursStarts = 28;
constexpr std::size_t kClosedHoursEnds = 60;
constexpr std::size_t kSessionTextAt = 32;
constexpr int kCallSound = 29012;
constexpr unsigned kStandardStyle = 0x41; // OK and Cancel, information icon
constexpr int kEndSeconds = 30;
constexpr int kLongEndSeconds = 60;
// Height of one period line before DPI scaling; OnClosedHoursEnd multiplies it by the number of
// lines.
constexpr int kRowHeight = 12;

// A chair the body holds at `offset` (0-7), or BodyReader::kNoChair.
int ChairAt(const BodyReader& r, std::size_t offset)
{
    return r.Chair(offset);
}

// Pads minutes so that 5 becomes "05". Sixteen bytes are enough for any 32-bit int with its sign
// and NUL.
std::string TwoDigits(int value)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", value);
    return buf;
}

} // namespace

// Null while the application has no UI link, so callers test it before use.
AppUiLink* CGameNotify::Frame() const
{
    return m_app.GetUiLink();
}

// Null without a frame, and possibly null with one; callers make a single test that covers both
// cases. ChatView and PlayerView follow the same rule.
TableViewHooks* CGameNotify::TableView() const
{
    AppUiLink* frame = Frame();
    return frame ? frame->GetTableViewHooks() : nullptr;
}

ChatViewHooks* CGameNotify::ChatView() const
{
    AppUiLink* frame = Frame();
    return frame ? frame->GetChatViewHooks() : nullptr;
}

PlayerViewHooks* CGameNotify::PlayerView() const
{
    AppUiLink* frame = Frame();
    return frame ? frame->GetPlayerViewHooks() : nullptr;
}

// Without a frame the notice is dropped silently; nothing is queued for later.
void CGameNotify::ShowNotice(const TimedBox& box) const
{
    if (AppUiLink* frame = Frame())
        frame->ShowTimedNotice(box);
}

// The text goes into the box as it is, so callers convert their own UTF-8 literals with Gbk first,
// while names and server texts are passed on without conversion. extraHeight is expected in pixels
// already scaled for the DPI.
void CGameNotify::ShowStandardNotice(const std::string& text, int seconds, int extraHeight) const
{
    TimedBox box;
    box.text = text;
    box.okCaption = Gbk(u8"确定");
    box.cancelCaption = Gbk(u8"取消");
    box.seconds = seconds;
    box.style = kStandardStyle;
    box.extraHeight = extraHeight;
    ShowNotice(box);
}

// The pattern is UTF-8 with one %s and is converted before the name is inserted, so the name
// itself does not go through the conversion. The name is looked up from the user id at +0; a body
// shorter than 4 bytes shows nothing.
void CGameNotify::ShowPlayerEndNotice(const void* data, std::size_t length, const char8_t* pattern) const
{
    const BodyReader r(data, length);
    if (!r.Has(0, 4))
        return;
    ShowStandardNotice(FillText(Gbk(pattern), {m_app.GetPlayerName(r.Word(0))}), kEndSeconds);
}

// The result says only that the id has a handler: it is 1 even when that handler dropped a short
// or irrelevant body. A new id needs a case here, otherwise it falls to the default and the caller
// gets 0.
int CGameNotify::OnGameNotify(int id, const void* data, std::size_t length)
{
    switch (id) {
    case NTF_PLAYER_STATS:
        OnPlayerStats(data, length);
        break;
    case NTF_PLAYER_LEFT:
        OnPlayerLeft(data, length);
        break;
    case NTF_CHAT:
        OnUserChat(data, length);
        break;
    case NTF_CHAT_RECORD:
        OnChatRecord(data, length);
        break;
    case NTF_CALL_PLAYER:
        OnPlayerCalled(data, length);
        break;
    case NTF_WATCHER_ENTER:
        OnWatcherEnter(data, length);
        break;
    case NTF_WATCHER_LEAVE:
        OnWatcherLeave(data, length);
        break;
    case NTF_END_NO_SILVER:
        OnNoSilverEnd(data, length);
        break;
    case NTF_END_NO_SCORE:
        OnNoScoreEnd(data, length);
        break;
    case NTF_END_SCORE_LIMIT:
        OnScoreLimitEnd(data, length);
        break;
    case NTF_END_PLAYER_GAMES:
        OnPlayerGamesEnd(data, length);
        break;
    case NTF_END_TABLE_GAMES:
        OnTableGamesEnd(data, length);
        break;
    case NTF_END_CLOSED_HOURS:
        OnClosedHoursEnd(data, length);
        break;
    case NTF_END_SERVER_TEXT:
        OnServerTextEnd(data, length);
        break;
    case NTF_SESSION_CLOSED:
        OnSessionClosed(data, length);
        break;
    case NTF_SAFEBOX_NOTICE:
        OnSafeBoxNotice(data, length);
        break;
    case NTF_TABLE_CHANGED:
        OnTableChanged(data, length);
        break;
    case NTF_SCORE_AMULET:
        OnScoreAmulet(data, length);
        break;
    case NTF_NAMES_CHANGED:
        OnNamesChanged(data, length);
        break;
    case NTF_RECHARGE:
        OnRechargeNotice(data, length);
        break;
    case NTF_BALANCE_UPDATE:
        OnBalanceUpdate(data, length);
        break;
    case NTF_SCORE_RESULT:
        OnGameScoreNotice(data, length);
        break;
    case NTF_TABLE_EXTRA:
        OnTableExtra(data, length);
        break;
    case NTF_NEW_CLOTHES:
        OnNewClothes(data, length);
        break;
    case NTF_MEMBERSHIP:
        OnMembershipNotice(data, length);
        break;
    case NTF_LOTTERY_INFO:
        OnLotteryInfo(data, length);
        break;
    case NTF_LOTTERY_INFO_2:
        OnLotteryInfo2(data, length);
        break;
    case NTF_LOTTERY_RESULT:
        OnLotteryResult(data, length);
        break;
    case NTF_LOTTERY_BROADCAST:
        OnLotteryBroadcast(data, length);
        break;
    case NTF_SYSTEM_NOTICE:
        OnSystemNotice(data, length);
        break;
    case NTF_USER_ENTER_TABLE:
        OnUserEnterTable(data, length);
        break;
    case NTF_USER_LEAVE_TABLE:
        OnUserLeaveTable(data, length);
        break;
    case NTF_RANDOM_TABLE:
        OnRandomTable(data, length);
        break;
    default:
        return 0;
    }
    return 1;
}

// The body is a count at +0 followed by 52-byte entries from +4. Only score, silver and level are
// taken over; the other slot fields keep their values.
void CGameNotify::OnPlayerStats(const void* data, std::size_t length)
{
    const BodyReader r(data, length);
    if (!r.Has(0, 4))
        return;
    const int n = r.Count(0, 4, kStatsEntry);
    for (int i = 0; i < n; ++i) {
        // Entry 2 starts at 4 + 2 * 52 = 108, so its user id is at 124, its score at 132 and its
        // 16-byte title at 144 to 159.
        const std::size_t at = 4 + static_cast<std::size_t>(i) * kStatsEntry;
        PlayerSlot* slot = m_app.FindPlayer(r.Word(at + 16));
        // An entry for a user without a slot is skipped, and the entries after it still count.
        if (!slot)
            continue;
        slot->score = r.Word(at + 24);
        slot->silver = r.Word(at + 28);
        slot->levelValue = r.Word(at + 32);
        // The source field is 16 bytes wide, but the copy is bounded by the size of the slot's own
        // field.
        GbkCopyField(slot->levelTitle, sizeof slot->levelTitle, r.Text(at + 36, 16));
    }
    // The view gets the whole body, including entries skipped above, and is called even when no
    // slot changed.
    if (PlayerViewHooks* list = PlayerView())
        list->OnPlayerStats(data, length);
}

// The arrival of the message is enough, so the body is not read. The quit handling, the table and
// the wait text are dealt with first and the connection is closed last; each step is independent,
// so a missing frame or view does not keep the link open.
void CGameNotify::OnPlayerLeft(const void* /*data*/, std::size_t /*length*/)
{
    if (AppUiLink* frame = Frame())
        frame->SetQuitHandling(0);
    if (TableViewHooks* table = TableView())
        table->ResetGame();
    ShowWaitText(std::string(), 0);
    if (CGameConnection* connection = m_app.GetConnection())
        connection->Disconnect();
}

void CGameNotify::OnUserChat(const void* data, std::size_t length)
{
    if (ChatViewHooks* chat = ChatView())
        chat->OnUserChat(data, length);
}

void CGameNotify::OnChatRecord(const void* data, std::size_t length)
{
    if (ChatViewHooks* chat = ChatView())
        chat->OnChatRecord(data, length);
}

// The called user's id is at +16. The chat view hears of every call with a complete body, but the
// sound plays only when the id is the own one.
void CGameNotify::OnPlayerCalled(const void* data, std::size_t length)
{
    const BodyReader r(data, length);
    if (!r.Has(16, 4))
        return;
    if (ChatViewHooks* chat = ChatView())
        chat->OnPlayerCalled(data, length);
    if (r.Word(16) == m_app.GetUserId())
        m_app.PlayGameSound(kCallSound, 1);
}

// The lobby call needs the main window's id, so nothing is posted without a frame. No player slot
// is filled here.
void CGameNotify::OnWatcherEnter(const void* data, std::size_t length)
{
    const BodyReader r(data, length);
    if (!r.Has(0, 4) || !Frame())
        return;
    m_app.Lobby().PostWatcherEnter(Frame()->GetMainWindowId(), r.Word(0));
}

// The body gives only the user id, so the views receive the slot found for it. A user without a
// slot is ignored, and this handler does not clear the slot itself.
void CGameNotify::OnWatcherLeave(const void* data, std::size_t length)
{
    const BodyReader r(data, length);
    if (!r.Has(0, 4))
        return;
    PlayerSlot* slot = m_app.FindPlayer(r.Word(0));
    if (!slot)
        return;
    if (ChatViewHooks* chat = ChatView())
        chat->OnWatcherLeave(slot, sizeof *slot);
    if (PlayerViewHooks* list = PlayerView())
        list->RemovePlayer(*slot);
}

void CGameNotify::OnNoSilverEnd(const void* data, std::size_t length)
{
    ShowPlayerEndNotice(data, length, u8"%s的银子不够了，这一桌游戏结束。");
}

void CGameNotify::OnNoScoreEnd(const void* data, std::size_t length)
{
    ShowPlayerEndNotice(data, length, u8"%s的积分不够了，这一桌游戏结束。");
}

void CGameNotify::OnScoreLimitEnd(const void* data, std::size_t length)
{
    ShowPlayerEndNotice(data, length, u8"%s的积分超出限制，这一桌游戏结束。");
}

// The user id is at +0 and the limit at +12; testing the later field covers the earlier one too.
// FillText takes strings for %d as well as %s, in the order of the placeholders, hence IntToStr.
void CGameNotify::OnPlayerGamesEnd(const void* data, std::size_t length)
{
    const BodyReader r(data, length);
    if (!r.Has(12, 4))
        return;
    ShowStandardNotice(FillText(Gbk(u8"%s的总局数超出限制(%d局)，这一桌游戏结束。"),
                                {m_app.GetPlayerName(r.Word(0)), IntToStr(r.Word(12))}),
                       kEndSeconds);
}

void CGameNotify::OnTableGamesEnd(const void* data, std::size_t length)
{
    const BodyReader r(data, length);
    if (!r.Has(8, 4))
        return;
    ShowStandardNotice(FillText(Gbk(u8"这一桌的局数超出限制(%d局)，游戏结束。"), {IntToStr(r.Word(8))}), kEndSeconds);
}

// Times are packed as hour * 100 + minute: 905 gives hour 9 and minute 05, 1730 gives 17 and 30.
// The count at +8 is limited to eight and to the end times that fit, so a claim of 5 in a 68-byte
// body yields (68 - 60) / 4 = 2. With no period left, the text is the first sentence alone.
std::string CGameNotify::ClosedHoursText(const void* data, std::size_t length, int* periods)
{
    const BodyReader r(data, length);
    std::string text = Gbk(u8"已超出限定时间，不能继续游戏。");
    // A period counts only when both its start and its end lie in the body.
    const int n = r.FitCount(r.Word(8), kClosedHoursEnds, 4, static_cast<int>(kClosedHoursPeriods));
    if (n > 0) {
        text += Gbk(u8"下列时间段开放：\r\n\r\n");
        for (int i = 0; i < n; ++i) {
            const int start = r.Word(kClosedHoursStarts + 4 * static_cast<std::size_t>(i));
            const int end = r.Word(kClosedHoursEnds + 4 * static_cast<std::size_t>(i));
            text += IntToStr(start / 100) + Gbk(u8"点") + TwoDigits(start % 100) + Gbk(u8"分 ~ ") +
                    IntToStr(end / 100) + Gbk(u8"点") + TwoDigits(end % 100) + Gbk(u8"分") + "\r\n";
        }
    }
    // The caller sizes its box by the periods really listed, not by the count the body claims;
    // null is allowed when the number is not wanted.
    if (periods)
        *periods = n;
    return text;
}

// A body that holds the count but no complete period still shows the notice. The box grows by one
// row per listed period: four periods ask for 4 * 12 = 48 units, scaled by the frame. Without a
// frame the 0 has no effect, as ShowNotice then shows nothing.
void CGameNotify::OnClosedHoursEnd(const void* data, std::size_t length)
{
    const BodyReader r(data, length);
    if (!r.Has(8, 4))
        return;
    int periods = 0;
    const std::string text = ClosedHoursText(data, length, &periods);
    AppUiLink* frame = Frame();
    ShowStandardNotice(text, kLongEndSeconds, frame ? frame->ScaleForDpi(periods * kRowHeight) : 0);
}

// At least one byte must follow the 8-byte start, so a body that ends there shows no empty box.
// The server's text is shown without conversion.
void CGameNotify::OnServerTextEnd(const void* data, std::size_t length)
{
    const BodyReader r(data, length);
    if (!r.Has(8, 1))
        return;
    ShowStandardNotice(r.Text(8), kLongEndSeconds);
}

// Only the first bar separates: "Closed|a|b" gives the message "Closed" and the address "a|b".
// Without a bar, find returns npos, so the first substr takes the whole text and the address is
// set empty.
void CGameNotify::SplitSessionText(const void* data, std::size_t length, std::string& message, std::string& address)
{
    const std::string text = BodyReader(data, length).Text(kSessionTextAt);
    const std::size_t bar = text.find('|');
    message = text.substr(0, bar);
    address = bar == std::string::npos ? std::string() : text.substr(bar + 1);
}

// The link is closed before the notice appears, so it is already down while the user reads. A body
// too short for the text neither disconnects nor shows anything. The box is filled here rather
// than by ShowStandardNotice because it has its own captions and carries the link.
void CGameNotify::OnSessionClosed(const void* data, std::size_t length)
{
    const BodyReader r(data, length);
    if (!r.Has(kSessionTextAt, 1))
        return;
    if (CGameConnection* connection = m_app.GetConnection())
        connection->Disconnect();
    TimedBox box;
    SplitSessionText(data, length, box.text, box.link);
    box.okCaption = Gbk(u8"查看成绩");
    box.cancelCaption = Gbk(u8"退出");
    box.signLink = true;
    box.seconds = kLongEndSeconds;
    box.style = kStandardStyle;
    ShowNotice(box);
}

// The notice is dropped unless the chair at +4 is valid, the value at +8 is non-zero and someone
// sits on that chair, so the views are not told about an empty seat.
void CGameNotify::OnSafeBoxNotice(const void* data, std::size_t length)
{
    const BodyReader r(data, length);
    const int chair = ChairAt(r, 4);
    if (!r.Has(8, 4) || chair == BodyReader::kNoChair || r.Word(8) == 0)
        return;
    const PlayerSlot* seat = m_app.GetSeat(chair);
    if (!seat || seat->userId == 0)
        return;
    if (PlayerViewHooks* list = PlayerView())
        list->OnSafeBoxNotice(data, length);
    if (ChatViewHooks* chat = ChatView())
        chat->OnSafeBoxNotice(data, length);
    if (TableViewHooks* table = TableView())
        table->OnSafeBoxNotice(data, length);
}

// Ignored during a game, so the seats do not change under a running round. The application applies
// the change first and can refuse it, in which case no view is told; the portraits are reloaded
// before the views hear of the new players.
void CGameNotify::OnTableChanged(const void* data, std::size_t length)
{
    const BodyReader r(data, length);
    if (m_app.IsGameInProgress() || ChairAt(r, 12) == BodyReader::kNoChair)
        return;
    if (!m_app.ApplyTableChange(data, length))
        return;
    m_app.ReloadSeatPortraits();
    if (ChatViewHooks* chat = ChatView())
        chat->OnTableChanged(data, length);
    if (TableViewHooks* table = TableView())
        table->OnTableChanged(data, length);
    if (PlayerViewHooks* list = PlayerView())
        list->OnTableChanged(data, length);
}

void CGameNotify::OnScoreAmulet(const void* data, std::size_t length)
{
    if (ChatViewHooks* chat = ChatView())
        chat->OnScoreAmulet(data, length);
    if (TableViewHooks* table = TableView())
        table->OnScoreAmulet(data, length);
}

// The application stores the names first, and a zero result ends the handling. The chat view gets
// null and 0 and the table view no arguments, so neither can take the names from the message.
void CGameNotify::OnNamesChanged(const void* data, std::size_t length)
{
    if (!m_app.UpdateSeatNames(data, length))
        return;
    if (ChatViewHooks* chat = ChatView())
        chat->OnNamesChanged(nullptr, 0);
    if (TableViewHooks* table = TableView())
        table->OnNamesChanged();
}

// The body is decoded here only to reject a malformed one or a bad chair before anything changes;
// ApplyRecharge gets the raw body again. The views follow once the record is updated.
void CGameNotify::OnRechargeNotice(const void* data, std::size_t length)
{
    BalanceNotice notice;
    if (!ReadRecharge(data, length, notice) || !BodyReader::IsChair(notice.chair))
        return;
    m_app.ApplyRecharge(data, length);
    if (PlayerViewHooks* list = PlayerView())
        list->OnRechargeNotice(data, length);
    if (ChatViewHooks* chat = ChatView())
        chat->OnRechargeNotice(data, length);
}

// Same order as OnRechargeNotice, but the chat view is not told. The application's own
// OnBalanceUpdated comes last, after both the record and the player view have the new balance.
void CGameNotify::OnBalanceUpdate(const void* data, std::size_t length)
{
    BalanceNotice notice;
    if (!ReadBalanceUpdate(data, length, notice) || !BodyReader::IsChair(notice.chair))
        return;
    m_app.ApplyBalanceUpdate(data, length);
    if (PlayerViewHooks* list = PlayerView())
        list->OnBalanceUpdate(data, length);
    m_app.OnBalanceUpdated(data, length);
}

// As in OnRechargeNotice, the decoded result serves only as a check, and the raw body goes to the
// application and then to the views.
void CGameNotify::OnGameScoreNotice(const void* data, std::size_t length)
{
    ScoreResult result;
    if (!ReadScoreResult(data, length, result) || !BodyReader::IsChair(result.chair))
        return;
    m_app.ApplyScoreResult(data, length);
    if (PlayerViewHooks* list = PlayerView())
        list->OnGameScoreNotice(data, length);
    if (ChatViewHooks* chat = ChatView())
        chat->OnGameScoreNotice(data, length);
}

void CGameNotify::OnTableExtra(const void* data, std::size_t length)
{
    if (TableViewHooks* table = TableView())
        table->OnTableExtra(data, length);
}

// The views are told only when the application reports a change, so a message that changes nothing
// causes no update in them. OnMembershipNotice works the same way.
void CGameNotify::OnNewClothes(const void* data, std::size_t length)
{
    PlayerValueNotice notice;
    if (!ReadPlayerValue(data, length, notice) || !BodyReader::IsChair(notice.chair))
        return;
    if (!m_app.SetPlayerClothes(data, length).Changed())
        return;
    if (TableViewHooks* table = TableView())
        table->OnNewClothes(data, length);
    if (PlayerViewHooks* list = PlayerView())
        list->OnNewClothes(data, length);
    if (ChatViewHooks* chat = ChatView())
        chat->OnNewClothes(data, length);
}

void CGameNotify::OnMembershipNotice(const void* data, std::size_t length)
{
    PlayerValueNotice notice;
    if (!ReadPlayerValue(data, length, notice) || !BodyReader::IsChair(notice.chair))
        return;
    if (!m_app.SetPlayerMember(data, length).Changed())
        return;
    if (TableViewHooks* table = TableView())
        table->OnMembershipNotice(data, length);
    if (PlayerViewHooks* list = PlayerView())
        list->OnMembershipNotice(data, length);
    if (ChatViewHooks* chat = ChatView())
        chat->OnMembershipNotice(data, length);
}

// This handler and the next four, down to OnSystemNotice, pass the body on without any length
// check and keep nothing from it. A view that reads it must check the length itself.
void CGameNotify::OnLotteryInfo(const void* data, std::size_t length)
{
    if (TableViewHooks* table = TableView())
        table->OnLotteryInfo(data, length);
    if (PlayerViewHooks* list = PlayerView())
        list->OnLotteryInfo(data, length);
    if (ChatViewHooks* chat = ChatView())
        chat->OnLotteryInfo(data, length);
}

void CGameNotify::OnLotteryInfo2(const void* data, std::size_t length)
{
    if (TableViewHooks* table = TableView())
        table->OnLotteryInfo2(data, length);
    if (PlayerViewHooks* list = PlayerView())
        list->OnLotteryInfo2(data, length);
    if (ChatViewHooks* chat = ChatView())
        chat->OnLotteryInfo2(data, length);
}

void CGameNotify::OnLotteryResult(const void* data, std::size_t length)
{
    if (TableViewHooks* table = TableView())
        table->OnLotteryResult(data, length);
    if (PlayerViewHooks* list = PlayerView())
        list->OnLotteryResult(data, length);
    if (ChatViewHooks* chat = ChatView())
        chat->OnLotteryResult(data, length);
}

void CGameNotify::OnLotteryBroadcast(const void* data, std::size_t length)
{
    if (TableViewHooks* table = TableView())
        table->OnLotteryBroadcast(data, length);
    if (PlayerViewHooks* list = PlayerView())
        list->OnLotteryBroadcast(data, length);
    if (ChatViewHooks* chat = ChatView())
        chat->OnLotteryBroadcast(data, length);
}

void CGameNotify::OnSystemNotice(const void* data, std::size_t length)
{
    if (TableViewHooks* table = TableView())
        table->OnSystemNotice(data, length);
    if (PlayerViewHooks* list = PlayerView())
        list->OnSystemNotice(data, length);
    if (ChatViewHooks* chat = ChatView())
        chat->OnSystemNotice(data, length);
}

// Fills the seat named in the body, unless a game is running or the body is shorter than a
// PlayerInfo.
void CGameNotify::OnUserEnterTable(const void* data, std::size_t length)
{
    const BodyReader r(data, length);
    if (!r.Has(0, sizeof(PlayerInfo)) || m_app.IsGameInProgress())
        return;
    PlayerInfo info{};
    r.Copy(0, info);
    // The chair number comes straight from the message; the null test on the result is the only
    // check on it here.
    PlayerSlot* seat = m_app.GetSeat(info.chairNo);
    if (!seat)
        return;
    *seat = PlayerSlot{};
    // The slot has just been reset, so a field that PlayerFromWire leaves alone cannot keep a
    // value of the previous occupant.
    m_app.PlayerFromWire(*seat, info);
    // Loaded before the views are told, so the portrait has been requested by the time they show
    // the player.
    m_app.LoadPortrait(seat->portraitId);
    if (ChatViewHooks* chat = ChatView())
        chat->OnUserEnterTable(*seat);
    // The view receives a pointer to the application's own seat, not to a copy; OnUserLeaveTable
    // later resets slots in place.
    if (PlayerViewHooks* list = PlayerView())
        list->AddPlayer(seat);
    if (TableViewHooks* table = TableView())
        table->OnUserEnterTable(*seat);
}

// Reads the user id at +0, the chair at +4 and the table at +28. The views are told while the slot
// is still filled; the slot is reset afterwards.
void CGameNotify::OnUserLeaveTable(const void* data, std::size_t length)
{
    const BodyReader r(data, length);
    const int chair = ChairAt(r, 4);
    if (!r.Has(28, 4) || chair == BodyReader::kNoChair || m_app.IsGameInProgress())
        return;
    PlayerSlot* slot = m_app.FindPlayer(r.Word(0));
    // The message must agree with the slot on table and chair. If the slot says table 6 and the
    // message reports leaving table 5, it concerns an earlier seat, and clearing the slot would
    // remove a player who is still there.
    if (!slot || slot->tableNo != r.Word(28) || slot->chairNo != chair)
        return;
    // True when the own user is only watching and the player on the watched chair leaves, which
    // ends the watching. It is worked out before the views and the reset can affect the data.
    const bool watchedLeft = m_app.IsLookerOn() && chair == m_app.GetChairNo();
    // The name has to be saved now, because the notice is shown after the slot has been cleared.
    const std::string name = watchedLeft ? m_app.GetSeatDisplayName(chair) : std::string();
    if (ChatViewHooks* chat = ChatView())
        chat->OnUserLeaveTable(*slot);
    if (PlayerViewHooks* list = PlayerView())
        list->OnUserLeaveTable(slot, sizeof *slot);
    if (TableViewHooks* table = TableView())
        table->OnUserLeaveTable(*slot);
    *slot = PlayerSlot{};
    if (watchedLeft)
        ShowStandardNotice(FillText(Gbk(u8"%s 已经离开，旁观结束。"), {name}), kEndSeconds);
}

// A body that cannot be decoded never reaches ApplyRandomTable, since the first failed test ends
// the condition. After a successful change the views get no data from the message and have to rely
// on the application's records.
void CGameNotify::OnRandomTable(const void* data, std::size_t length)
{
    RandomTableNotice notice;
    if (!ReadRandomTable(data, length, notice) || !m_app.ApplyRandomTable(data, length))
        return;
    m_app.ReloadSeatPortraits();
    if (ChatViewHooks* chat = ChatView())
        chat->OnRandomTable(nullptr, 0);
    if (PlayerViewHooks* list = PlayerView())
        list->OnRandomTable(nullptr, 0);
    if (TableViewHooks* table = TableView())
        table->OnRandomTable();
    const BodyReader r(data, length);
    // What follows the table part is passed on last, when seats, portraits and views already stand
    // for the new table. With notice.end at 100 in a 160-byte body, the remaining 60 bytes are
    // handed over; the remainder can be empty.
    OnRandomTableStart(r.At(notice.end), r.Left(notice.end));
}
