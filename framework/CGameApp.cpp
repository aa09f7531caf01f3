/*
 * Turns server bodies, lobby data and user actions into changes of one shared set of launch, room,
 * seat and watcher records. An update first reads its body into a local notice, so a failed read
 * leaves the records as they were; it then checks whom the notice names and writes the slot. Whole
 * player rows go through PlayerFromWire, which needs the title list filled beforehand, and
 * single-player updates end in ChangeOf, which names the row to redraw. Look-ups by user id share
 * FindPlayer. Chat lines and silver prompts need the link in m_ui and do nothing while it is null.
 * The slots are plain data without a lock; only the pointer to the application object is atomic.
 */
#include "framework/CGameApp.h"

#include "framework/AppBodies.h"
#include "framework/AppUiLink.h"
#include "framework/CGameCommThread.h"
#include "framework/CLobbyInterface.h"
#include "framework/LaunchLine.h"
#include "framework/Paths.h"
#include "framework/PortraitLists.h"
#include "framework/TextUtils.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/Process.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>

namespace {

std::atomic<CGameApp*> g_app{nullptr};

bool ValidChair(int chair)
{
    return chair >= 0 && chair < CGameApp::kSeats;
}

// Adds in 64 bits and clamps to the 32-bit range, because signed overflow is undefined in C++. For
// example, 2000000000 + 500000000 gives 2147483647 and not a negative score.
std::int32_t SaturatedAdd(std::int32_t a, std::int32_t b)
{
    const long long sum = static_cast<long long>(a) + b;
    return static_cast<std::int32_t>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

} // namespace

CGameApp* GetGameApp()
{
    return g_app.load();
}

CGameApp::CGameApp(std::string gameCode, int defaultPort, int versionMajor, int versionMinor)
    : m_ownMajor(versionMajor), m_ownMinor(versionMinor), m_defaultPort(defaultPort), m_gameCode(std::move(gameCode))
{
    // Chair 0 is a real chair, so "no place yet" has to be -1; the zero-initialised record would
    // otherwise name chair 0.
    m_launch.tableNo = -1;
    m_launch.chairNo = -1;
    m_lobby = std::make_unique<CLobbyInterface>(*this);
    // The lambda holds this object's address, which stays valid because the class cannot be copied
    // or moved. The lobby is looked up at call time, so the default source must not be called once
    // m_lobby has been reset.
    m_lobbySign = [this] {
        std::string sign;
        m_lobby->RequestLobbySign(sign);
        return sign;
    };
    // Published last, when the launch defaults, the lobby and the sign source are in place, so
    // that GetGameApp() does not hand out a half-built object from here.
    g_app.store(this);
}

CGameApp::~CGameApp()
{
    // The game's part is gone by now, so this is the framework's relaunch, named as such.
    if (m_relaunchOnExit)
        CGameApp::Relaunch();
    // Has to come before the lobby is released: StopCommThread calls m_lobby->SetCommThread(0)
    // when a thread exists.
    StopCommThread();
    m_lobby.reset();
    CGameApp* self = this;
    // Clears the global pointer only while it still names this object; if a newer object has taken
    // its place, the exchange fails and that one stays reachable.
    g_app.compare_exchange_strong(self, nullptr);
}

int CGameApp::StartCommThread()
{
    auto thread = std::make_unique<CGameCommThread>();
    // The handler is installed before Start, so the thread cannot meet a sign reply without one.
    thread->SetSignReplyHandler(m_lobby->MakeSignReplyHandler());
    if (!thread->Start()) {
        MessageBox(nullptr, Gbk(u8"通讯线程创建失败。"), std::string(), MB_ICONHAND);
        return 0;
    }
    // The lobby learns the thread id only after a successful start. On failure the local
    // unique_ptr destroys the thread object, and neither the lobby nor m_commThread changes.
    m_lobby->SetCommThread(thread->GetThreadId());
    m_commThread = std::move(thread);
    return 1;
}

int CGameApp::StopCommThread()
{
    if (!m_commThread)
        return 0;
    // The lobby forgets the id first, so it no longer holds the id of a thread that is being
    // stopped.
    m_lobby->SetCommThread(0);
    m_commThread->Stop(1000);
    m_commThread.reset();
    return 1;
}

void CGameApp::AttachDisplay(int screenHeight, std::unique_ptr<PortraitLists> portraits)
{
    m_smallScreen = screenHeight <= 600 ? 1 : 0;
    m_portraits = std::move(portraits);
    // The cached indices are positions in the previous PortraitLists and would pick wrong images
    // in the new one. Portraits must be loaded again after this call.
    m_portraitIndex.clear();
}

PlayerSlot* CGameApp::GetSeat(int chair)
{
    return ValidChair(chair) ? &m_seats[static_cast<std::size_t>(chair)] : nullptr;
}

PlayerSlot* CGameApp::GetWatcher(int index)
{
    return (index >= 0 && index < kWatchers) ? &m_watchers[static_cast<std::size_t>(index)] : nullptr;
}

// A linear search that returns the first match, so a user present in both arrays is found in his
// seat. The pointer goes into the member arrays: it stays valid as long as the object, but the
// slot may later hold another player.
const PlayerSlot* CGameApp::FindPlayer(int userId) const
{
    if (userId == 0)
        return nullptr; // user id 0 marks an empty slot, never a player
    for (const PlayerSlot& s : m_seats)
        if (s.userId == userId)
            return &s;
    for (const PlayerSlot& s : m_watchers)
        if (s.userId == userId)
            return &s;
    return nullptr;
}

PlayerSlot* CGameApp::FindPlayer(int userId)
{
    // Shares the search with the const overload. Casting const away is allowed because this
    // overload runs on a non-const object.
    return const_cast<PlayerSlot*>(static_cast<const CGameApp*>(this)->FindPlayer(userId));
}

int CGameApp::IsWatcher(int userId) const
{
    const PlayerSlot* s = FindPlayer(userId);
    // Tells a watcher by where the slot lies in memory, not by a field in it. Since seats are
    // searched first, a user who is also seated gives 0.
    return (s && s >= m_watchers.data() && s < m_watchers.data() + kWatchers) ? 1 : 0;
}

// Returns the chair stored in the slot, for a watcher too, so a result of 0 or more does not prove
// that the user is seated; IsWatcher tells the two apart.
int CGameApp::GetPlayerChair(int userId) const
{
    const PlayerSlot* s = FindPlayer(userId);
    return s ? s->chairNo : -1;
}

int CGameApp::IsFriend(int userId) const
{
    const PlayerSlot* s = FindPlayer(userId);
    return s ? s->friendFlag : 0;
}

int CGameApp::IsUnwelcome(int userId) const
{
    const PlayerSlot* s = FindPlayer(userId);
    return s ? s->unwelcomeFlag : 0;
}

int CGameApp::IsAcquaintance(int userId) const
{
    const PlayerSlot* s = FindPlayer(userId);
    return s ? s->knownFlag : 0;
}

int CGameApp::IsMember(int userId) const
{
    const PlayerSlot* s = FindPlayer(userId);
    // Membership is bit 0 of status, the same bit that SetPlayerMember flips. A status of 5 gives
    // 1, a status of 4 gives 0.
    return s ? (s->status & 1) : 0;
}

namespace {
std::string DisplayName(const PlayerSlot& s)
{
    std::string name = FieldText(s.userName, sizeof s.userName);
    const std::string nick = FieldText(s.nickName, sizeof s.nickName);
    return nick.empty() ? name : name + "[" + nick + "]";
}
} // namespace

std::string CGameApp::GetPlayerName(int userId) const
{
    const PlayerSlot* s = FindPlayer(userId);
    return s ? FieldText(s->userName, sizeof s->userName) : std::string();
}

std::string CGameApp::GetPlayerDisplayName(int userId) const
{
    const PlayerSlot* s = FindPlayer(userId);
    return s ? DisplayName(*s) : std::string();
}

std::string CGameApp::GetSeatPlayerName(int chair) const
{
    if (!ValidChair(chair))
        return {};
    const PlayerSlot& s = m_seats[static_cast<std::size_t>(chair)];
    return FieldText(s.userName, sizeof s.userName);
}

std::string CGameApp::GetSeatDisplayName(int chair) const
{
    return ValidChair(chair) ? DisplayName(m_seats[static_cast<std::size_t>(chair)]) : std::string();
}

std::string CGameApp::GetTitleText(int index) const
{
    auto it = m_titles.find(index);
    return it == m_titles.end() ? std::string() : it->second;
}

namespace {
// The fields a wire player record and a player slot share (the same names in both), in either direction; the
// names are cut to the fields they go into.
template <typename To, typename From> void CopySharedPlayerFields(To& to, const From& from)
{
    to.userId = from.userId;
    to.status = from.status;
    to.state = from.state;
    to.tableNo = from.tableNo;
    to.chairNo = from.chairNo;
    to.gender = from.gender;
    to.portraitId = from.portraitId;
    to.netSpeed = from.netSpeed;
    to.clothesId = from.clothesId;
    to.silver = from.silver;
    to.levelValue = from.levelValue;
    to.score = from.score;
    to.dropCount = from.dropCount;
    to.wins = from.wins;
    to.losses = from.losses;
    to.draws = from.draws;
    to.further = from.further;
    to.expSeconds = from.expSeconds;
    GbkCopyField(to.userName, sizeof to.userName, FieldText(from.userName, sizeof from.userName));
    GbkCopyField(to.nickName, sizeof to.nickName, FieldText(from.nickName, sizeof from.nickName));
}
} // namespace

// The title is looked up at the moment of copying, so a title added later does not reach slots
// already filled, and an unknown level gives an empty title. Minutes are rounded down: 3599
// seconds become 59.
void CGameApp::PlayerFromWire(PlayerSlot& slot, const PlayerInfo& info) const
{
    CopySharedPlayerFields(slot, info);
    GbkCopyField(slot.levelTitle, sizeof slot.levelTitle, GetTitleText(info.levelValue));
    slot.expMinutes = info.expSeconds / 60;
}

void CGameApp::PlayerToWire(PlayerInfo& info, const PlayerSlot& slot)
{
    // Zeroing comes before the copy, so fields without a counterpart in the slot, and the bytes
    // between fields, do not carry leftover memory into the record.
    std::memset(&info, 0, sizeof info);
    CopySharedPlayerFields(info, slot);
}

// Portraits.

void CGameApp::LoadPortrait(int portraitId)
{
    // Does nothing before AttachDisplay has supplied the lists, or when the id is already cached,
    // so repeated calls do not add the same image twice.
    if (!m_portraits || m_portraitIndex.count(portraitId))
        return;
    const std::string path = GetPortraitDir() + std::to_string(portraitId) + "_0.bmp";
    const int index = m_portraits->Add(GetPortraitDir().empty() ? std::string() : path);
    // Only a successful load is remembered. After a negative index the id stays unknown,
    // GetPortraitIndex gives -1, and the next call tries the file again.
    if (index >= 0)
        m_portraitIndex[portraitId] = index;
}

void CGameApp::ReloadSeatPortraits()
{
    for (const PlayerSlot& s : m_seats)
        if (s.userId != 0)
            LoadPortrait(s.portraitId);
}

int CGameApp::GetPortraitIndex(int portraitId) const
{
    auto it = m_portraitIndex.find(portraitId);
    return it == m_portraitIndex.end() ? -1 : it->second;
}

int CGameApp::AppendChatText(const std::string& text)
{
    return m_ui ? m_ui->AppendChatText(text) : 0;
}

// The result is a timer id, so callers should test it for non-zero and not compare it with 1.
int CGameApp::IsGameInProgress()
{
    return m_ui ? m_ui->GetGameClockTimerId() : 0;
}

int CGameApp::IsSafeBoxAllowed()
{
    return (!IsLookerOn() && (m_room.optionsA & kRoomA_Silver) && (m_room.optionsB & kRoomB_SafeBox)) ? 1 : 0;
}

// Launch line and relaunch.

int CGameApp::ParseLaunchCommandLine()
{
    // Only online mode needs a launch line; any other run mode passes without one and leaves the
    // launch record untouched.
    if (m_runMode != kRunOnline)
        return 1;
    if (ParseLaunchLine(GetCommandLine(), m_defaultPort, m_launch, m_room) >= kLaunchRequiredFields)
        return 1;
    if (MessageBox(nullptr, Gbk(u8"该程序必须从游戏大厅中启动,是否启动游戏大厅？"), std::string(),
                   MB_YESNO | MB_ICONQUESTION) == IDYES)
        StartLobby();
    // Returns 0 even when the lobby was started, because this process still has no usable launch
    // data and has to end.
    return 0;
}

int CGameApp::StartLobby()
{
    const std::string program = GetPlatformExePath();
    if (program.empty())
        return 0;
    return SpawnProcess(program, {}) ? 1 : 0;
}

int CGameApp::Relaunch()
{
    const std::string exe = GetExecutablePath();
    // These writes change the live record, not a copy, and come before FormatRelaunchLine so that
    // the new line carries them. IsLookerOn() therefore reports 0 afterwards, even if the process
    // fails to start.
    m_launch.relaunched = 1;
    m_launch.lookerOn = 0;
    return SpawnProcess(exe, {FormatRelaunchLine(m_launch, m_room)}) ? 1 : 0;
}

int CGameApp::RelaunchWithArgs(const std::string& text)
{
    const std::string exe = GetExecutablePath();
    m_launch.relaunched = 1;
    m_launch.lookerOn = 0;
    return SpawnProcess(exe, {text}) ? 1 : 0;
}

void CGameApp::ListSoundFolders(std::vector<std::string>& zeros, std::vector<std::string>& ones)
{
    for (const std::string& name : ListSubfolders(GetSoundDir())) {
        // Indexing an empty std::string at 0 yields the null character, so an empty name falls
        // into neither list. The results are appended; the caller's vectors are not cleared first.
        if (name[0] == '0')
            zeros.push_back(name);
        else if (name[0] == '1')
            ones.push_back(name);
    }
}

// Updates from the server.

void CGameApp::MoveToTable(int tableNo, int playerCount)
{
    m_launch.tableNo = tableNo;
    m_table.tableNo = tableNo;
    m_table.playerCount = playerCount;
    m_seats.fill(PlayerSlot{});
}

bool CGameApp::ApplyRandomTable(const void* body, std::size_t length)
{
    RandomTableNotice notice;
    if (!ReadRandomTable(body, length, notice))
        return false;
    const int n = static_cast<int>(notice.players.size());
    for (int i = 0; i < n; ++i) {
        // The own chair is the position of the own user id in chairUsers: with ids 7, 42, 9 and
        // own id 42 it becomes 1. If the id is not listed, the previous chair number stays.
        if (notice.chairUsers[static_cast<std::size_t>(i)] == m_launch.userId) {
            m_launch.chairNo = i;
            break;
        }
    }
    MoveToTable(notice.tableNo, n);
    for (std::size_t i = 0; i < notice.players.size(); ++i)
        PlayerFromWire(m_seats[i], notice.players[i]);
    return true;
}

bool CGameApp::ApplyTableChange(const void* body, std::size_t length)
{
    TableChangeNotice notice;
    if (!ReadTableChange(body, length, notice))
        return false;
    m_launch.chairNo = notice.ownChair;
    MoveToTable(notice.tableNo, static_cast<int>(notice.players.size()));
    // Rows are placed by the chair they carry, not by their order, so players on chairs 0 and 5
    // leave the seats between them empty. A row with a chair outside 0-7 is skipped, though it
    // still counts in playerCount.
    for (const PlayerInfo& entry : notice.players)
        if (ValidChair(entry.chairNo))
            PlayerFromWire(m_seats[static_cast<std::size_t>(entry.chairNo)], entry);
    return true;
}

bool CGameApp::ApplyTableStatus(const void* data, std::size_t length)
{
    TableStatus status;
    if (!ReadTableStatus(data, length, status))
        return false;
    // Row i belongs to seat i. The own row is skipped, so the own seat keeps its present data, and
    // seats beyond the received rows are not cleared.
    for (std::size_t i = 0; i < status.players.size(); ++i)
        if (status.players[i].userId != m_launch.userId)
            PlayerFromWire(m_seats[i], status.players[i]);
    ReloadSeatPortraits();
    if (!status.gameState.empty()) {
        // Game data in the body means a game is under way: a player resumes it, a watcher does
        // not. Without such data the flag keeps its earlier value.
        m_resuming = m_launch.lookerOn ? 0 : 1;
        std::span<unsigned char> state = GetGameStartInfo();
        // Copies no more than the game's buffer holds: 100 bytes received for an 80-byte buffer
        // copy 80. A shorter state leaves the rest of the buffer unchanged, and the base class's
        // empty buffer takes nothing.
        const std::size_t n = std::min(status.gameState.size(), state.size());
        if (n)
            std::memcpy(state.data(), status.gameState.data(), n);
    }
    return true;
}

bool CGameApp::UpdateSeatNames(const void* body, std::size_t length)
{
    std::array<SeatName, kSeats> names;
    if (!ReadSeatNames(body, length, names))
        return false;
    for (std::size_t i = 0; i < kSeats; ++i) {
        PlayerSlot& seat = m_seats[i];
        // The name is taken only if the same user still sits there, so a late reply cannot rename
        // someone who has since taken the chair.
        if (seat.userId > 0 && seat.userId == names[i].userId)
            GbkCopyField(seat.userName, sizeof seat.userName, names[i].name);
    }
    return true;
}

// Derives the chair from the slot's position in m_seats, not from its chairNo, because a watcher's
// slot also carries a chair number. The fourth seat gives 3, a watcher slot -1. The slot must be
// one of this object's own, not a copy.
PlayerChange CGameApp::ChangeOf(const PlayerSlot& slot) const
{
    const bool seated = &slot >= m_seats.data() && &slot < m_seats.data() + kSeats;
    return PlayerChange{slot.userId, seated ? static_cast<int>(&slot - m_seats.data()) : -1};
}

PlayerChange CGameApp::ApplyBalance(const BalanceNotice& notice)
{
    PlayerSlot* seat = GetSeat(notice.chair);
    // Chair and user id must agree, so a notice for a player who has left does not touch his
    // successor. Kinds other than 2 and notices for another game are ignored.
    if (!seat || seat->userId == 0 || seat->userId != notice.userId || notice.kind != 2 ||
        notice.gameId != m_launch.gameId)
        return {};
    // The amount replaces the old value and is not added to it, unlike the change in
    // ApplyScoreResult. A change is reported even if the amount is the same as before.
    if (notice.currency == 0)
        seat->silver = notice.amount;
    else if (notice.currency == 1)
        seat->score = notice.amount;
    else
        return {};
    return ChangeOf(*seat);
}

PlayerChange CGameApp::ApplyRecharge(const void* body, std::size_t length)
{
    BalanceNotice notice;
    return ReadRecharge(body, length, notice) ? ApplyBalance(notice) : PlayerChange{};
}

PlayerChange CGameApp::ApplyBalanceUpdate(const void* body, std::size_t length)
{
    BalanceNotice notice;
    return ReadBalanceUpdate(body, length, notice) ? ApplyBalance(notice) : PlayerChange{};
}

PlayerChange CGameApp::ApplyScoreResult(const void* body, std::size_t length)
{
    ScoreResult result;
    if (!ReadScoreResult(body, length, result))
        return {};
    PlayerSlot* seat = GetSeat(result.chair);
    if (!seat || seat->userId == 0 || seat->userId != result.userId)
        return {};
    seat->score = SaturatedAdd(seat->score, result.change);
    return ChangeOf(*seat);
}

// Fills the caller's notice as well as returning the slot; the callers read notice.value only
// after checking that the slot is not null. Unlike the balance updates, this also reaches
// watchers.
PlayerSlot* CGameApp::NoticedPlayer(const void* body, std::size_t length, PlayerValueNotice& notice)
{
    if (!ReadPlayerValue(body, length, notice))
        return nullptr;
    PlayerSlot* slot = FindPlayer(notice.userId);
    return slot && slot->chairNo == notice.chair ? slot : nullptr;
}

PlayerChange CGameApp::SetPlayerClothes(const void* body, std::size_t length)
{
    PlayerValueNotice notice;
    PlayerSlot* slot = NoticedPlayer(body, length, notice);
    // An unchanged value reports no change, which spares the player list a redraw.
    if (!slot || notice.value < 0 || slot->clothesId == notice.value)
        return {};
    slot->clothesId = notice.value;
    return ChangeOf(*slot);
}

PlayerChange CGameApp::SetPlayerMember(const void* body, std::size_t length)
{
    PlayerValueNotice notice;
    PlayerSlot* slot = NoticedPlayer(body, length, notice);
    if (!slot)
        return {};
    const bool member = notice.value != 0;
    if (member == ((slot->status & 1) != 0))
        return {};
    // The test above has shown that the bit differs from the wanted value, so flipping it sets
    // exactly that value and keeps the other status bits.
    slot->status ^= 1;
    return ChangeOf(*slot);
}

// Silver limits and relief money.

void CGameApp::PromptSilver(const void* data, std::size_t length, bool tooLow)
{
    SilverLimits limits;
    if (!m_ui || !ReadSilverLimits(data, length, limits))
        return;
    // Widened to 64 bits so that the differences below are computed without 32-bit overflow.
    const long long silver = limits.silver;
    const long long limit = limits.limit;
    TimedBox box;
    box.okCaption = Gbk(u8"确定");
    box.cancelCaption = Gbk(u8"取消");
    box.seconds = 10;
    // Without access to the safe box there is nothing to transfer, so the user gets a plain notice
    // and the method ends without waiting for an answer.
    if (!IsSafeBoxAllowed()) {
        box.text =
            tooLow ? Gbk(u8"客官您的银子不够啦，取点银子再来吧！") : Gbk(u8"客官，您的银子也太多了，快去存起来吧！");
        box.style = 0x41;
        m_ui->ShowTimedNotice(box);
        return;
    }
    if (tooLow)
        box.text = FillText(Gbk(u8"本房间最少需携带银子%d两\r\n您只携带了%d两\r\n仍少了%d两,是否从保险箱划银？"),
                            {std::to_string(limit), std::to_string(silver), std::to_string(limit - silver)});
    else
        box.text = FillText(Gbk(u8"本房间最多可携带银子%d两\r\n您携带了%d两\r\n仍超了%d两,是否将银子存入保险箱？"),
                            {std::to_string(limit), std::to_string(silver), std::to_string(silver - limit)});
    box.style = 0x21;
    if (m_ui->ShowTimedMsgBox(box) == IDOK)
        m_ui->TransferFromSafeBox(static_cast<int>(limit));
}

void CGameApp::PromptSilverTooLow(const void* data, std::size_t length)
{
    PromptSilver(data, length, true);
}

void CGameApp::PromptSilverTooHigh(const void* data, std::size_t length)
{
    PromptSilver(data, length, false);
}

void CGameApp::ReliefChatLine(const std::string& error, const char8_t* fallback)
{
    const std::string line = Gbk(u8" <z=lk系统通知> <c=255>") + (error.empty() ? Gbk(fallback) : error) + "\r\n";
    // The limit counts bytes of the whole line, including the mark-up prefix, and GbkCut keeps a
    // two-byte character from being split.
    AppendChatText(GbkCut(line, 255));
}

void CGameApp::OnReliefConfig(int success, const std::string& error)
{
    // Success is silent here; only a failure produces a chat line, with the fallback text when the
    // server gave no reason.
    if (!success)
        ReliefChatLine(error, u8"获取低保活动配置失败!");
}

void CGameApp::OnReliefClaimed(int success, const std::string& error, int amount)
{
    if (!success) {
        ReliefChatLine(error, u8"领取银子失败!");
        return;
    }
    if (!m_ui)
        return;
    TimedBox box;
    box.text = FillText(Gbk(u8"已赠送银子%d两到%s中!"), {std::to_string(amount), Gbk(u8"游戏")});
    box.okCaption = Gbk(u8"确定");
    box.cancelCaption = Gbk(u8"取消");
    box.seconds = 10;
    box.style = 0x41;
    box.singleButton = true;
    m_ui->ShowTimedMsgBox(box);
}
