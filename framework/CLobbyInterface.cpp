/*
 * Carries the client's traffic with the lobby over one link and turns the lobby's enter data into
 * the application's room, table and player records. An incoming block passes from OnLinkFrame on
 * the reader thread, where it is checked, deciphered and queued, to the communication thread. A
 * sign reply then reaches SignWaits::Take, which wakes the thread blocked in RequestLobbySign. The
 * window and queue ids that OnLinkFrame reads are atomics, and the sign table has its own mutex.
 * Blocks for the main window are refused until AnnounceMainWindow has stored its id, and none can
 * be queued before SetCommThread.
 */
#include "framework/CLobbyInterface.h"

#include "framework/CGameApp.h"
#include "framework/CGameCommThread.h"
#include "framework/LobbyBlocks.h"
#include "framework/TextUtils.h"
#include "platform/BusyCursor.h"
#include "platform/ByteOrder.h"
#include "platform/Event.h"
#include "platform/Random.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string_view>
#include <vector>

// One request for a sign: the own user id, the event the reply sets, and the sign it brought.
struct SignWait {
    int userId = 0;
    Event done{true};
    // Written by Take under the table's lock; stays empty when the reply names another user.
    std::string answer;
};

// The sign requests still waiting, by cookie.
struct CLobbyInterface::SignWaits {
    // Guards the members below and also the answer of each registered SignWait.
    std::mutex lock;
    std::map<std::uint32_t, std::shared_ptr<SignWait>> waits;
    // 0 means not seeded yet; Register never leaves it at 0.
    std::uint32_t nextCookie = 0;
    int dropped = 0;
    std::thread::id taker;

    // The first call seeds the counter with random bytes, or with 1 when none are to be had, which
    // makes the first cookie 2.
    std::uint32_t Register(const std::shared_ptr<SignWait>& wait)
    {
        std::lock_guard<std::mutex> guard(lock);
        if (nextCookie == 0 && !GetRandomBytes(&nextCookie, sizeof nextCookie))
            nextCookie = 1;
        // Skips 0 and the cookies still waiting, so a new request never replaces another's entry.
        // After 0xFFFFFFFF the increment wraps to 0, and the loop goes on to 1.
        do {
            ++nextCookie;
        } while (nextCookie == 0 || waits.count(nextCookie) != 0);
        waits[nextCookie] = wait;
        return nextCookie;
    }

    void Unregister(std::uint32_t cookie)
    {
        std::lock_guard<std::mutex> guard(lock);
        waits.erase(cookie);
    }

    // Matches a reply to its request by cookie alone, then compares the user id. The entry stays
    // in the table; the waiting side removes it through Unregister.
    bool Take(const LobbyBlock& block)
    {
        std::lock_guard<std::mutex> guard(lock);
        // The size is checked before the cookie, user id and text are read at their fixed offsets.
        if (block.bytes.size() < kSignReplyMinBytes) {
            ++dropped;
            return false;
        }
        const unsigned char* bytes = block.bytes.data();
        const auto found = waits.find(LoadLe32(bytes + kSignReplyCookieOffset));
        if (found == waits.end()) {
            ++dropped;
            return false;
        }
        SignWait& wait = *found->second;
        if (LoadLe32Signed(bytes + kSignReplyUserOffset) == wait.userId) {
            const char* text = reinterpret_cast<const char*>(bytes + kSignReplyTextOffset);
            // Copies up to the NUL, or one byte less than the text field when there is none.
            wait.answer.assign(text, strnlen(text, kSignReplyTextBytes - 1));
        }
        // Set for a wrong user id too, so the requester fails at once with an empty answer instead
        // of sitting out its whole wait.
        wait.done.Set();
        taker = std::this_thread::get_id();
        return true;
    }
};

CLobbyInterface::CLobbyInterface(CGameApp& app)
    : m_app(app), m_signs(std::make_shared<SignWaits>()), m_signWaitMs(kLobbySignWaitMs)
{
}

CLobbyInterface::~CLobbyInterface()
{
    // Members are destroyed in reverse order, so m_mainWindow and m_commThread, which the link's
    // callback reads, would go before m_link. Closing the link here takes it down while they still
    // exist.
    m_link.Close();
}

int CLobbyInterface::ConnectLobby(std::function<void()> onGone)
{
    return m_link.Connect(
        m_app.GetLobbyWnd(), [this](const LobbyFrame& frame) { return OnLinkFrame(frame); }, std::move(onGone));
}

// The result is the lobby's reply: 1 means the block was queued for the communication thread, not
// that it has been handled; 0 means it was refused.
std::int32_t CLobbyInterface::OnLinkFrame(const LobbyFrame& frame)
{
    if (frame.msg != WM_COPYDATA || !LobbyBlockAcceptable(frame.dwData, frame.data.size()))
        return 0;
    // Sign replies go to the wait window, everything else to the announced main window.
    const std::uint32_t window = frame.dwData == CD_SIGN_REPLY ? kWaitWindowId : m_mainWindow.load();
    // An id of 0 means no main window has been announced, and it must not match a frame whose
    // target is 0.
    if (window == 0 || frame.target != window)
        return 0;
    auto block = std::make_unique<LobbyBlock>();
    block->type = frame.dwData;
    block->window = frame.target;
    if (!DecipherCopyData(frame.data.size(), block->bytes, frame.data.data()))
        return 0;
    // Enter data must also be as long as its own counts ask for. Checking here lets the lobby get
    // its 0 at once; OnEnterGameData repeats the check for itself.
    if (block->type == CD_ENTER_DATA) {
        const std::size_t need = EnterDataLength(block->bytes.data(), block->bytes.size());
        if (need == 0 || block->bytes.size() < need)
            return 0;
    }
    ThreadMessage message;
    message.message = WM_COPYDATA;
    message.data = std::move(block);
    return PostThreadMessage(m_commThread.load(), message) ? 1 : 0;
}

int CLobbyInterface::AnnounceMainWindow(std::uint32_t window, std::shared_ptr<CommRelayTarget> target)
{
    // The window id is stored and the relay target queued before the lobby is told, so a block
    // sent in response to the announcement passes the window check in OnLinkFrame and is queued
    // behind its target.
    m_mainWindow = window;
    ThreadMessage message;
    message.message = WM_COMM_SETTARGET;
    auto data = std::make_unique<CommTargetData>();
    data->target = std::move(target);
    message.data = std::move(data);
    PostThreadMessage(m_commThread.load(), message);
    if (m_app.GetRunMode() != kRunOnline || !m_link.IsUp())
        return 0;
    std::int32_t result = 0;
    return m_link.Send(static_cast<std::uint32_t>(m_app.GetLobbyWnd()), WM_LOBBY_SETGAMEWND, window, m_app.GetTableNo(),
                       0, nullptr, 0, kLobbySendTimeoutMs, &result)
               ? 1
               : 0;
}

void CLobbyInterface::ReportToLobby(std::uint32_t window)
{
    if (m_app.GetRelaunchOnExit() || m_app.GetRunMode() == kRunReview || !m_link.IsUp())
        return;
    // Zeroed first, so a field not set below goes out as 0.
    GameReport report{};
    report.window = static_cast<std::int32_t>(window);
    report.userId = m_app.GetUserId();
    report.tableNo = m_app.GetTableNo();
    report.chairNo = m_app.GetChairNo();
    report.requiredMajor = m_app.RequiredVersionMajor();
    report.lookerOn = m_app.IsLookerOn();
    report.dropped = m_app.GetDroppedDuringGame() ? 1 : 0;
    report.gameId = m_app.GetGameId();
    report.requiredMinor = m_app.RequiredVersionMinor();
    report.roomId = m_app.GetRoomId();
    const std::uint32_t type = report.dropped ? CD_GAME_REPORT_DROPPED : CD_GAME_REPORT;
    std::int32_t result = 0;
    m_link.Send(static_cast<std::uint32_t>(m_app.GetLobbyWnd()), WM_COPYDATA, window, 0, type, &report, sizeof report,
                kLobbySendTimeoutMs, &result);
}

void CLobbyInterface::PostWatcherEnter(std::uint32_t window, int userId)
{
    m_link.Post(static_cast<std::uint32_t>(m_app.GetLobbyWnd()), WM_LOBBY_WATCHER_ENTER, window, userId);
}

void CLobbyInterface::PostShowUser(std::uint32_t window, int userId)
{
    m_link.Post(static_cast<std::uint32_t>(m_app.GetLobbyWnd()), WM_LOBBY_SHOWUSER, window, userId);
}

// The block is read front to back: room record, table record, players, watchers, a title area of
// fixed size and, when the room counts any, the room list. `at` marks the next unread byte and
// must move past every part, used or not, or the later parts are read from the wrong place.
int CLobbyInterface::OnEnterGameData(const void* data, std::size_t length)
{
    const std::size_t need = EnterDataLength(data, length);
    if (need == 0 || length < need)
        return 0;
    const auto* bytes = static_cast<const unsigned char*>(data);
    RoomInfo& room = m_app.Room();
    TableInfo& table = m_app.Table();
    ReadRecord(room, bytes, sizeof room);
    ReadRecord(table, bytes + kEnterTableOffset, sizeof table);
    // Kept apart from the table record, whose player count is replaced further down by the number
    // actually seated.
    const auto players = static_cast<std::size_t>(table.playerCount);
    const auto watchers = static_cast<std::size_t>(table.watcherCount);

    // Seated players go to the seat of their chair. A room where players may leave a running game keeps out
    // the others who already left it (state 12), unless it seats players at random tables.
    const bool leftOut = m_app.IsLeaveGameRoom() && !m_app.IsRandomTableRoom();
    const int ownChair = m_app.GetChairNo();
    int counted = 0;
    std::size_t at = kEnterPlayersOffset;
    // `at` advances in the loop header, so a player left out by `continue` is still stepped over.
    for (std::size_t i = 0; i < players; ++i, at += sizeof(PlayerSlot)) {
        PlayerSlot slot{};
        ReadRecord(slot, bytes + at, sizeof slot);
        if (leftOut && slot.chairNo != ownChair && slot.state == 12)
            continue;
        if (PlayerSlot* seat = m_app.GetSeat(slot.chairNo)) {
            *seat = slot;
            // Counts only the players given a seat: of 4 in the block, with one left out for state
            // 12 and one whose chair has no seat, the table's count becomes 2.
            ++counted;
        }
    }
    for (std::size_t i = 0; i < watchers; ++i, at += sizeof(PlayerSlot)) {
        if (PlayerSlot* watcher = m_app.GetWatcher(static_cast<int>(i)))
            ReadRecord(*watcher, bytes + at, sizeof *watcher);
    }

    if (room.titleListFlag != 0) {
        const char* titles = reinterpret_cast<const char*>(bytes + at);
        const std::string block(titles, strnlen(titles, kEnterTitleBytes - 1));
        const std::vector<std::string_view> fields = SplitFields(block, 60);
        // The titles end at the first empty field: with A, B, an empty field and C, only titles 0
        // and 1 are set.
        for (std::size_t i = 0; i < fields.size() && !fields[i].empty(); ++i)
            m_app.SetTitleText(static_cast<int>(i), std::string(fields[i]));
    }
    // The title area takes up its space even when the flag is 0.
    at += kEnterTitleBytes;
    table.playerCount = counted;

    if (room.roomListCount > 0) {
        const std::uint8_t* head = bytes + at;
        // The list head repeats the count. When the two differ, the list and switch mode already
        // held stay as they are.
        if (LoadLe32Signed(head + 8) == room.roomListCount) {
            m_app.SetRoomSwitchMode(LoadLe32Signed(head + 12));
            std::vector<RoomListItem>& list = m_app.RoomList();
            list.clear();
            at += kEnterRoomListHeadBytes;
            for (std::int32_t i = 0; i < room.roomListCount; ++i, at += sizeof(RoomListItem)) {
                RoomListItem item{};
                ReadRecord(item, bytes + at, sizeof item);
                list.push_back(item);
            }
        }
    }

    // The records have been changed by now, so a 0 from here on says that the own user's place
    // does not match the launch data, not that nothing was applied.
    const PlayerSlot* own = m_app.FindPlayer(m_app.GetUserId());
    if (own == nullptr || own->lookerOn != m_app.IsLookerOn())
        return 0;
    return own->chairNo == ownChair ? 1 : 0;
}

int CLobbyInterface::RequestLobbySign(std::string& sign)
{
    // Cleared first, so the early return also leaves no old sign behind.
    sign.clear();
    if (!m_link.IsUp())
        return 0;
    BusyCursorScope busy;
    // Shared with the table, so the entry lives as long as either side holds it.
    auto wait = std::make_shared<SignWait>();
    wait->userId = m_app.GetUserId();
    // Registered before the request goes out, so that even an immediate reply finds it.
    const std::uint32_t cookie = m_signs->Register(wait);
    // Whether the wait timed out is not looked at; the answer decides. A reply taken between the
    // timeout and Unregister therefore still counts.
    if (m_link.Post(static_cast<std::uint32_t>(m_app.GetLobbyWnd()), WM_LOBBY_GETSIGN, kWaitWindowId,
                    static_cast<std::int32_t>(cookie)))
        wait->done.Wait(m_signWaitMs);
    m_signs->Unregister(cookie);
    // The communication thread writes the answer under the table's lock; after Unregister it no longer can.
    std::lock_guard<std::mutex> guard(m_signs->lock);
    sign = wait->answer;
    return sign.empty() ? 0 : 1;
}

bool CLobbyInterface::TakeSignReply(const LobbyBlock& block)
{
    return m_signs->Take(block);
}

std::function<void(const LobbyBlock&)> CLobbyInterface::MakeSignReplyHandler() const
{
    std::shared_ptr<SignWaits> signs = m_signs;
    return [signs](const LobbyBlock& block) { signs->Take(block); };
}

int CLobbyInterface::DroppedSignReplies() const
{
    std::lock_guard<std::mutex> guard(m_signs->lock);
    return m_signs->dropped;
}

std::thread::id CLobbyInterface::SignReplyThread() const
{
    std::lock_guard<std::mutex> guard(m_signs->lock);
    return m_signs->taker;
}

int CLobbyInterface::FindAdjacentRoom(int up)
{
    if (m_app.IsGameInProgress())
        return -1;
    const std::vector<RoomListItem>& list = m_app.RoomList();
    std::size_t i = 0;
    while (i < list.size() && list[i].roomId != m_app.GetRoomId())
        ++i;
    if (i == list.size())
        return -1;
    // A nonzero `up` means the entry before the own room, 0 the one after it. In a list of three,
    // the first room has no neighbour upwards and the last none downwards.
    if (up ? i == 0 : i + 1 >= list.size())
        return -1;
    const RoomListItem& candidate = list[up ? i - 1 : i + 1];
    const PlayerSlot* own = m_app.GetSeat(m_app.GetChairNo());
    if (own == nullptr)
        return -1;
    // Mode 0 places by score, mode 1 by silver, each within the candidate's bounds of that measure.
    const bool fits = m_app.GetRoomSwitchMode() == 1
                          ? candidate.silverMin < own->silver && own->silver <= candidate.silverMax
                          : candidate.scoreMin < own->score && own->score <= candidate.scoreMax;
    // The lower bound is exclusive and the upper inclusive: with 1000 and 5000, a score of 1000
    // does not fit, while 1001 and 5000 do.
    return fits ? candidate.roomId : -1;
}

// A result of 1 means the request was built and a send was tried where the link is up, not that
// the lobby received it.
int CLobbyInterface::SwitchRoom(int target)
{
    if (target == -1 || m_app.IsGameInProgress())
        return 0;
    const std::vector<RoomListItem>& list = m_app.RoomList();
    bool listed = false;
    for (const RoomListItem& item : list)
        listed = listed || item.roomId == m_app.GetRoomId();
    if (!listed)
        return 0;
    RoomSwitchRequest request{};
    request.mode = m_app.GetRoomSwitchMode();
    request.userId = m_app.GetUserId();
    request.gameId = m_app.GetGameId();
    request.roomId = m_app.GetRoomId();
    request.tableNo = m_app.GetTableNo();
    request.chairNo = m_app.GetChairNo();
    request.targetRoomId = target;
    std::vector<std::uint8_t> cipher;
    if (!EncipherCopyData(sizeof request, &request, cipher))
        return 0;
    std::int32_t result = 0;
    const bool sent =
        m_link.IsUp() && m_link.Send(static_cast<std::uint32_t>(m_app.GetLobbyWnd()), WM_COPYDATA, 0, 0, CD_SWITCH_ROOM,
                                     cipher.data(), sizeof request, kLobbySendTimeoutMs, &result);
    // The window closes only after a successful send, so a failed request leaves the user at the
    // table.
    if (sent && m_closeMainWindow)
        m_closeMainWindow();
    return 1;
}
