// The messages and copy-data blocks the client and the lobby exchange over the lobby link, with their layouts,
// the cipher of the lobby's blocks and the smallest length each incoming block must have.
//
// Every block the lobby sends is AES-128-ECB enciphered as a whole under the lobby key of the build (a lobby pads
// its block to whole 16-byte blocks); the client deciphers it into a zero-filled block of the same length, so the
// bytes of a trailing part shorter than 16 read as zeros. The client's game report goes plain; its room-switch request
// is enciphered. Counts inside a block are the lobby's word only: a block is taken only when it is long enough for
// them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Window messages of the lobby link.
inline constexpr std::uint32_t WM_CLOSE = 0x0010;
inline constexpr std::uint32_t WM_COPYDATA = 0x004A;
inline constexpr std::uint32_t WM_LOBBY_SETGAMEWND = 0x9105;
inline constexpr std::uint32_t WM_LOBBY_WATCHER_ENTER = 0x9107;
inline constexpr std::uint32_t WM_LOBBY_SHOWUSER = 0x9108;
inline constexpr std::uint32_t WM_LOBBY_GETSIGN = 0x910C;

// The client's window ids on the link: the main frame and the communication thread's wait window, which takes
// the sign replies.
inline constexpr std::uint32_t kMainWindowId = 1;
inline constexpr std::uint32_t kWaitWindowId = 2;

// Copy-data types.
inline constexpr std::uint32_t CD_ENTER_DATA = 1;
inline constexpr std::uint32_t CD_GAME_REPORT = 2;
inline constexpr std::uint32_t CD_ADD_WATCHER = 4;
inline constexpr std::uint32_t CD_GAME_REPORT_DROPPED = 5;
inline constexpr std::uint32_t CD_PLAYER_QUIT = 6;
inline constexpr std::uint32_t CD_USER_DETAIL = 7;
inline constexpr std::uint32_t CD_FRAME_DATA = 13;
inline constexpr std::uint32_t CD_SIGN_REPLY = 14;
inline constexpr std::uint32_t CD_SWITCH_ROOM = 15;

// The time-out of the client's sends to the lobby and its wait for a sign.
inline constexpr int kLobbySendTimeoutMs = 5000;
inline constexpr int kLobbySignWaitMs = 6000;

// The game report at the end of a stay (188 bytes, plain).
struct GameReport {
    std::int32_t window;        // +0 the caller's window, 0 after a failed start
    std::int32_t userId;        // +4
    std::int32_t tableNo;       // +8
    std::int32_t chairNo;       // +12
    std::int32_t requiredMajor; // +16 0 when the version check did not run
    std::int32_t lookerOn;      // +20
    std::int32_t dropped;       // +24 0 or 1
    std::int32_t gameId;        // +28
    std::int32_t requiredMinor; // +32
    std::int32_t roomId;        // +36
    std::uint8_t zero[148];     // +40
};

// A player who left (16 bytes).
struct PlayerQuitInfo {
    std::int32_t lobbyWindow; // +0
    std::int32_t userId;      // +4
    std::int32_t tableNo;     // +8
    std::int32_t chairNo;     // +12
};

// The room-switch request (160 bytes before enciphering).
struct RoomSwitchRequest {
    std::int32_t mode;         // +0
    std::int32_t userId;       // +4
    std::int32_t gameId;       // +8
    std::int32_t roomId;       // +12
    std::int32_t tableNo;      // +16
    std::int32_t chairNo;      // +20
    std::int32_t targetRoomId; // +24
    std::uint8_t zero[132];    // +28
};

// The sign reply (read from its first 272 bytes): +0 user id, +8 the sign (256 bytes), +268 the cookie the
// client put into its sign request.
inline constexpr std::size_t kSignReplyUserOffset = 0;
inline constexpr std::size_t kSignReplyTextOffset = 8;
inline constexpr std::size_t kSignReplyTextBytes = 256;
inline constexpr std::size_t kSignReplyCookieOffset = 268;
inline constexpr std::size_t kSignReplyMinBytes = 272;

// The enter data: room and table record, then the player and watcher records, the title block, and when the
// room record announces a room list, its head and items.
inline constexpr std::size_t kEnterTableOffset = 444;
inline constexpr std::size_t kEnterPlayersOffset = 620;
inline constexpr std::size_t kEnterTitleBytes = 360;
inline constexpr std::size_t kEnterRoomListHeadBytes = 128;

// The largest block the client takes from the lobby.
inline constexpr std::size_t kLobbyBlockMaxBytes = 1u << 20;

static_assert(sizeof(GameReport) == 188);
static_assert(sizeof(PlayerQuitInfo) == 16);
static_assert(sizeof(RoomSwitchRequest) == 160);

// The smallest length of an incoming block of `type` (for the enter data the size of its fixed part; its counts
// ask for more, see EnterDataLength); 0 for a type the lobby does not send.
std::size_t LobbyBlockMinLength(std::uint32_t type);

// Whether an incoming block of `type` and `length` may be taken at all: a known type, at least its smallest
// length and at most kLobbyBlockMaxBytes.
bool LobbyBlockAcceptable(std::uint32_t type, std::size_t length);

// The length enter data of `length` bytes must have for the counts inside it; 0 when the counts are negative or
// the fixed part is not there.
std::size_t EnterDataLength(const void* data, std::size_t length);

// Enciphers `n` bytes into `out`: ceil(n / 16) whole blocks, a trailing part filled up with zeros (the room
// switch request is 160 bytes, ten blocks). Non-zero on success.
int EncipherCopyData(std::size_t n, const void* plain, std::vector<std::uint8_t>& out);
// Deciphers `n` bytes into `out` (n bytes, zero-filled: a trailing part shorter than 16 bytes reads as zeros).
// Non-zero on success.
int DecipherCopyData(std::size_t n, std::vector<std::uint8_t>& out, const void* cipher);
