// The framework's application object: one for the whole run (the game's subclass, made in main()), reached by
// everything through GetGameApp(). It owns the data of the user's stay in one room: the launch fields of the
// command line (LaunchInfo), the room and table records the lobby hands over (RoomInfo, TableInfo), 8 seat and
// 64 watcher PlayerSlot records (seat index = chair number; user id 0 = empty), the title list of the room, the
// room list for switching rooms, the activity configuration and the portrait indices. It offers the small getters
// the whole program uses, predicates on the room's option bits, player look-ups, the updates that the server's
// notifications apply to the seats, the launch line and relaunch, and virtual operations the game overrides.
//
// The data and logic need no display. What needs Qt (the portrait images, the screen height) is attached after
// the QApplication exists (AttachDisplay); the windows are reached through an AppUiLink the frame installs.
// Every update takes its body with its length: a body shorter than its layout changes nothing, counts are kept
// to 8 seats, chairs to 0-7, and texts are cut to their fields without splitting a character.
#pragma once

#include "framework/RoomRecords.h"
#include "platform/Text.h"

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class AppUiLink;
struct BalanceNotice;
struct PlayerValueNotice;
class PortraitLists;
class CGameNotify;
class CGameSkinManager;
class CGameConnection;
class CGameCommThread;
class CLobbyInterface;

// Size and address of one activity page (from the server's activity configuration).
struct ActivityInfo {
    int width = 0;
    int height = 0;
    std::string address;
};

// The activity configuration: whether activities are on, the 7 activity keys (value, key name), the configured
// activity indices and their pages.
struct ActivityData {
    int enabled = 0;
    std::array<std::pair<std::string, std::string>, 7> keys;
    std::vector<int> indices;
    std::map<int, ActivityInfo> pages;
};

// Room option bits (a bit numbered n has the value 2 to the power n).
inline constexpr int kRoomA_Silver = 1 << 2;
inline constexpr int kRoomA_ExitForbidden = 1 << 14;
inline constexpr int kRoomB_RandomTable = 1 << 1;
inline constexpr int kRoomB_Anonymous = 1 << 3;
inline constexpr int kRoomB_LeaveGame = 1 << 6;
inline constexpr int kRoomB_TableSwitch = 1 << 7;
inline constexpr int kRoomB_SafeBox = 1 << 24;
inline constexpr int kRoomB_Ranked = 1 << 29;

// What an update of one player changed, so that the player list can redraw one row: the player's user id (0 when
// nothing changed) and his chair when he sits (-1 for a watcher).
struct PlayerChange {
    int userId = 0;
    int chair = -1;
    bool Changed() const { return userId != 0; }
};

// Run modes.
inline constexpr int kRunOnline = 0;
inline constexpr int kRunReview = 10;

class CGameApp
{
public:
    static constexpr int kSeats = 8;
    static constexpr int kWatchers = 64;

    // The game passes its code ("qnbe": it names the game INI), its default server port (31310) and its own
    // version (6, 1). The newest object becomes GetGameApp().
    CGameApp(std::string gameCode, int defaultPort, int versionMajor, int versionMinor);
    // Starts the client again when a relaunch was requested.
    virtual ~CGameApp();
    CGameApp(const CGameApp&) = delete;
    CGameApp& operator=(const CGameApp&) = delete;

    // Display and windows (set up once the QApplication exists).

    // Takes the primary screen's height (600 or less: a small screen) and the portrait lists.
    void AttachDisplay(int screenHeight, std::unique_ptr<PortraitLists> portraits);
    // The frame's link to its panes and boxes (not owned); null when the frame goes away.
    void SetUiLink(AppUiLink* link) { m_ui = link; }
    AppUiLink* GetUiLink() const { return m_ui; }

    // Getters of the launch fields.
    int GetUserId() const { return m_launch.userId; }
    int GetRoomId() const { return m_launch.roomId; }
    int GetTableNo() const { return m_launch.tableNo; }
    int GetChairNo() const { return m_launch.chairNo; }
    int IsLookerOn() const { return m_launch.lookerOn; }
    int GetGameId() const { return m_launch.gameId; }
    int GetLobbyWnd() const { return m_launch.lobbyWindow; }
    int GetServerPort() const { return m_launch.serverPort; }
    int IsRelaunched() const { return m_launch.relaunched; }
    std::string GetServerHost() const { return FieldText(m_launch.serverHost, sizeof m_launch.serverHost); }
    std::string GetWindowTitle() const { return FieldText(m_launch.windowTitle, sizeof m_launch.windowTitle); }

    // Getters of the application's own state.
    int GetRunMode() const { return m_runMode; }
    void SetRunMode(int mode) { m_runMode = mode; }
    int IsSmallScreen() const { return m_smallScreen; }
    int IsResumingGame() const { return m_resuming; }
    void SetResumingGame(int flag) { m_resuming = flag; }
    int GetRelaunchOnExit() const { return m_relaunchOnExit; }
    void SetRelaunchOnExit(int flag) { m_relaunchOnExit = flag; }
    int GetOwnVersionMajor() const { return m_ownMajor; }
    int GetOwnVersionMinor() const { return m_ownMinor; }
    int GetDefaultPort() const { return m_defaultPort; }
    const std::string& GetGameCode() const { return m_gameCode; }
    // The server's version as the version check returned it (reported to the lobby); the check writes them.
    int& RequiredVersionMajor() { return m_requiredMajor; }
    int& RequiredVersionMinor() { return m_requiredMinor; }
    int GetPaneFailed() const { return m_paneFailed; }
    void SetPaneFailed(int flag) { m_paneFailed = flag; }
    // Whether the link broke while a game ran: kept as 0 or 1, whatever non-zero value the caller gives (the
    // game report carries it as a flag).
    int GetDroppedDuringGame() const { return m_droppedDuringGame; }
    void SetDroppedDuringGame(int flag) { m_droppedDuringGame = flag != 0 ? 1 : 0; }

    // Getters of the room record.
    int GetRoomFlagsA() const { return m_room.optionsA; }
    int GetRoomFlagsB() const { return m_room.optionsB; }
    int GetRoomNoticeId() const { return m_room.noticeRoomNo; }
    int GetRoomEnterValue() const { return m_room.enterValue; }
    std::string GetRoomName() const { return FieldText(m_room.roomName, sizeof m_room.roomName); }
    std::string GetRoomSecondName() const { return FieldText(m_room.roomName2, sizeof m_room.roomName2); }
    std::string GetNoticeWebBase() const { return FieldText(m_room.noticeWebBase, sizeof m_room.noticeWebBase); }

    // Option-bit predicates (0 or 1).
    int IsSilverRoom() const { return (m_room.optionsA & kRoomA_Silver) ? 1 : 0; }
    int IsExitForbidden() const { return (m_room.optionsA & kRoomA_ExitForbidden) ? 1 : 0; }
    int IsRandomTableRoom() const { return (m_room.optionsB & kRoomB_RandomTable) ? 1 : 0; }
    int IsAnonymousRoom() const { return (m_room.optionsB & kRoomB_Anonymous) ? 1 : 0; }
    int IsLeaveGameRoom() const { return (m_room.optionsB & kRoomB_LeaveGame) ? 1 : 0; }
    int IsTableSwitchRoom() const { return (m_room.optionsB & kRoomB_TableSwitch) ? 1 : 0; }

    // The records, for the code that fills them (lobby data, record files, the enter request).
    LaunchInfo& Launch() { return m_launch; }
    RoomInfo& Room() { return m_room; }
    TableInfo& Table() { return m_table; }
    const LaunchInfo& Launch() const { return m_launch; }
    const RoomInfo& Room() const { return m_room; }
    const TableInfo& Table() const { return m_table; }
    std::array<PlayerSlot, kSeats>& Seats() { return m_seats; }
    std::array<PlayerSlot, kWatchers>& Watchers() { return m_watchers; }
    const std::array<PlayerSlot, kSeats>& Seats() const { return m_seats; }
    const std::array<PlayerSlot, kWatchers>& Watchers() const { return m_watchers; }
    // One seat (chair 0-7) or watcher slot (0-63); null outside.
    PlayerSlot* GetSeat(int chair);
    PlayerSlot* GetWatcher(int index);

    // Player look-ups: seats are searched before watchers, each from index 0.
    PlayerSlot* FindPlayer(int userId);
    const PlayerSlot* FindPlayer(int userId) const;
    int IsWatcher(int userId) const;
    int GetPlayerChair(int userId) const; // -1 when absent
    int IsFriend(int userId) const;
    int IsUnwelcome(int userId) const;
    int IsAcquaintance(int userId) const;
    int IsMember(int userId) const;
    std::string GetPlayerName(int userId) const;
    // "name[nickname]", the name alone when the nickname is empty, empty when absent.
    std::string GetPlayerDisplayName(int userId) const;
    std::string GetSeatPlayerName(int chair) const;
    std::string GetSeatDisplayName(int chair) const;

    // The room's title list (index -> GBK title).
    void SetTitleText(int index, std::string text) { m_titles[index] = std::move(text); }
    void ClearTitles() { m_titles.clear(); }
    std::string GetTitleText(int index) const;

    // The room list for switching rooms.
    std::vector<RoomListItem>& RoomList() { return m_roomList; }
    int GetRoomSwitchMode() const { return m_roomSwitchMode; }
    void SetRoomSwitchMode(int mode) { m_roomSwitchMode = mode; }

    // The activity configuration.
    ActivityData& Activity() { return m_activity; }

    // Wire record <-> slot. FromWire copies the common fields and texts (cut to the slot's fields), the level
    // title from the title list and the minutes of experience; the slot's own fields stay. ToWire writes a whole
    // wire record (no title, no minutes; the rest zero).
    void PlayerFromWire(PlayerSlot& slot, const PlayerInfo& info) const;
    static void PlayerToWire(PlayerInfo& info, const PlayerSlot& slot);

    // Portraits.
    void LoadPortrait(int portraitId);
    void ReloadSeatPortraits();
    int GetPortraitIndex(int portraitId) const; // -1 when not loaded
    PortraitLists* GetPortraitLists() const { return m_portraits.get(); }

    // Hands a chat mark-up text to the chat pane; 0 without a main frame or chat pane.
    int AppendChatText(const std::string& text);

    // The communication thread (see CGameCommThread). Start: 1 when it runs (a stop box "通讯线程创建失败。"
    // and 0 when it cannot start). Stop: 0 without a thread; else it is asked to quit and waited for up to
    // 1000 ms (left to end by itself after that), and 1.
    int StartCommThread();
    int StopCommThread();
    CGameCommThread* GetCommThread() const { return m_commThread.get(); }

    // The lobby of this stay (link, blocks, sign, room switch); it is the application's lobby sign source.
    CLobbyInterface& Lobby() { return *m_lobby; }

    // Start-up and shutdown (CGameAppStartup.cpp). InitInstance brings the client up in order: the log, the skin,
    // the launch line, the activity keys, the communication thread, the lobby link and the connection; 0 ends the
    // client. ConnectAtStartup connects (directly or through the lobby's proxy settings), checks the version and
    // loads the activity configuration, showing what it waits for; on failure the reason stays on screen for 3 s
    // and the lobby gets the game report; 1 when the client may go on (at once in review mode). ExitInstance takes
    // the client down: the skin, the communication thread, the link and its socket thread, then the log.
    virtual int InitInstance();
    virtual int ConnectAtStartup();
    virtual int ExitInstance();
    // The skin of the run, loaded first and unloaded last (the game's skin manager; nothing in the base).
    virtual void LoadSkin() {}
    virtual void UnloadSkin() {}
    // Called by the link's reader thread when the lobby goes away (the frame's lobby watch notices it anyway).
    virtual void OnLobbyGone() {}
    // The UI thread's sleep after a failed start or entry, during which the reason stays on screen (tests shorten
    // it).
    static void SetFailureShowMs(int ms);
    static int GetFailureShowMs();

    // Reads the launch line into the launch record and the room's option bits; without a usable line asks
    // whether to start the lobby (starting it on Yes) and returns 0. In review mode returns 1 at once.
    int ParseLaunchCommandLine();

    // Virtual operations the game may override.

    // The table view's game-clock timer id while a game's clock runs, 0 otherwise (or without a main frame).
    virtual int IsGameInProgress();
    virtual CGameNotify* GetNotify() { return nullptr; }
    virtual CGameSkinManager* GetSkinManager() { return nullptr; }
    virtual CGameConnection* GetConnection() { return nullptr; }
    virtual int GetEnterExtra() { return 0; }
    // The buffer that receives the table's game state; empty in the base.
    virtual std::span<unsigned char> GetGameStartInfo() { return {}; }
    virtual void PlayGameSound(int /*id*/, unsigned /*flags*/) {}
    // Starts this executable again with the current place (looker-on 0, relaunched 1); non-zero when started.
    virtual int Relaunch();
    // Starts the platform's program; non-zero when started.
    virtual int StartLobby();
    // Starts this executable again with `text` as its argument (a record file to review); non-zero when started.
    virtual int RelaunchWithArgs(const std::string& text);
    // The sub-folders of "Sound/" whose names begin with "0" and with "1".
    virtual void ListSoundFolders(std::vector<std::string>& zeros, std::vector<std::string>& ones);
    virtual int GetChairCount() { return kSeats; }
    // Not watching, and the room has option bits A 2 and B 24.
    virtual int IsSafeBoxAllowed();

    // Web pages and activity addresses (CGameAppWeb.cpp).

    // Opens the address in the browser on a short-lived thread, with the user's sign when `signFlag` is set,
    // showing "正在打开..." meanwhile; the main window hears WM_BROWSER_OPENED when the thread is done.
    void OpenUrlInBrowser(const std::string& address, int signFlag);
    // The address with "uid=<user id>&sign=<lobby sign>" appended when `signFlag` is set and the address is a web
    // page of a host on the platform's allowed-site list; otherwise the address unchanged (no sign is asked for).
    virtual std::string AppendSignedQuery(const std::string& address, int signFlag);
    // Fills the seven activity keys ("atv_signin" ... "atv_rankmatch") with empty values.
    virtual void InitActivityKeys();
    // The page of an activity (0-6) with its size; empty (size untouched) for another index. The recharge page
    // (2) is signed with MD5 over the room, game, user, time and the build's signing key.
    virtual std::string GetActivityUrl(int index, int* width, int* height);
    // The platform's more-skins page for this game.
    std::string GetMoreSkinsUrl() const;
    // The advert pages: the game INI's "ADVERT" keys "WWW3" and "WWW1", else built from the room's advert base.
    std::string GetWindowAdvertUrl() const;
    std::string GetBannerAdvertUrl() const;
    // The lobby's sign comes from the lobby interface (RequestLobbySign); a test may give another source.
    void SetLobbySignSource(std::function<std::string()> source) { m_lobbySign = std::move(source); }

    // Updates from the server's bodies (framework/AppBodies.h reads them; see the class comment for short and
    // oversized bodies). Those of the whole table say whether the body was taken (every row may have changed);
    // those of one player say whom they changed.
    virtual bool ApplyRandomTable(const void* body, std::size_t length);
    virtual bool ApplyTableChange(const void* body, std::size_t length);
    virtual bool ApplyTableStatus(const void* data, std::size_t length);
    virtual bool UpdateSeatNames(const void* body, std::size_t length);
    virtual PlayerChange ApplyRecharge(const void* body, std::size_t length);
    virtual PlayerChange ApplyBalanceUpdate(const void* body, std::size_t length);
    virtual PlayerChange ApplyScoreResult(const void* body, std::size_t length);
    virtual PlayerChange SetPlayerClothes(const void* body, std::size_t length);
    virtual PlayerChange SetPlayerMember(const void* body, std::size_t length);
    virtual void OnBalanceUpdated(const void* /*body*/, std::size_t /*length*/) {}

    // Silver-limit prompts (reply data: +8 own silver, +12 the room's limit) and relief-money results.
    virtual void PromptSilverTooLow(const void* data, std::size_t length);
    virtual void PromptSilverTooHigh(const void* data, std::size_t length);
    virtual void OnReliefConfig(int success, const std::string& error);
    virtual void OnReliefClaimed(int success, const std::string& error, int amount);

private:
    PlayerChange ApplyBalance(const BalanceNotice& notice);
    // The slot of the player a clothes or membership notice names, when he sits or watches on the chair it names.
    PlayerSlot* NoticedPlayer(const void* body, std::size_t length, PlayerValueNotice& notice);
    // The change of `slot`, a seat or a watcher slot.
    PlayerChange ChangeOf(const PlayerSlot& slot) const;
    void PromptSilver(const void* data, std::size_t length, bool tooLow);
    void ReliefChatLine(const std::string& error, const char8_t* fallback);
    // The own table becomes `tableNo` with `playerCount` players and every seat empty.
    void MoveToTable(int tableNo, int playerCount);

    int m_smallScreen = 0;
    int m_runMode = kRunOnline;
    int m_relaunchOnExit = 0;
    int m_requiredMajor = 0;
    int m_requiredMinor = 0;
    int m_ownMajor;
    int m_ownMinor;
    int m_defaultPort;
    std::string m_gameCode;
    int m_paneFailed = 0;
    int m_droppedDuringGame = 0;
    int m_resuming = 0;
    LaunchInfo m_launch{};
    RoomInfo m_room{};
    TableInfo m_table{};
    std::array<PlayerSlot, kSeats> m_seats{};
    std::array<PlayerSlot, kWatchers> m_watchers{};
    std::unique_ptr<PortraitLists> m_portraits;
    std::unordered_map<int, int> m_portraitIndex;
    std::map<int, std::string> m_titles;
    std::vector<RoomListItem> m_roomList;
    int m_roomSwitchMode = 0;
    ActivityData m_activity;
    AppUiLink* m_ui = nullptr;
    std::function<std::string()> m_lobbySign;
    std::unique_ptr<CLobbyInterface> m_lobby;
    std::unique_ptr<CGameCommThread> m_commThread;
};

// The application object of the run (null before it is made and after it is gone).
CGameApp* GetGameApp();
