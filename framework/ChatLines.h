// The chat lines the client writes itself: one mark-up text (GBK) for each notification of the server that
// concerns the table (watchers, table changes, chat, calls, safe box, recharges, scores, membership, lottery and
// system notices), for the welcome on entering and for the own sends. Plain functions of the application's state
// and the notification body, so that the lines can be checked byte for byte without a window.
//
// An empty result means that nothing is appended. A body is read through a BodyReader: a body too short for the
// fields a line reads gives no line, and every text of a body is read as a bounded field (at most its width, never
// past the body, cut on a character boundary). Player names come from the server: a "<" in a name is written as
// the full-width "＜", so that a name can never open a tag in a line the client writes. Texts that players or the
// server meant as mark-up (chat texts, lottery and system notices) are kept as they are; the display limits them.
#pragma once

#include "framework/RoomRecords.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CGameApp;

namespace chat_lines {
// Colours of the client's own lines (COLORREF).
constexpr std::uint32_t kRed = 255;
constexpr std::uint32_t kChatText = 8421440;
constexpr std::uint32_t kWatcher = 2906200;
constexpr std::uint32_t kCallee = 32768;
constexpr std::uint32_t kAmulet = 15114240;
constexpr std::uint32_t kRoomName = 10715996;

// Widths of the texts read from notification bodies (bytes, a NUL may end them earlier).
constexpr std::size_t kChatTextField = 512;
constexpr std::size_t kNoticeTextField = 1024;
constexpr std::size_t kPrizeTextField = 16;
constexpr std::size_t kCodeTextField = 64;
constexpr std::size_t kSenderTextField = 32;
} // namespace chat_lines

// A player name (GBK) as the client's lines show it: "<" becomes "＜".
std::string ChatSafeName(std::string_view name);

// GetPlayerName of the user made safe for a line; empty when the user is not at the table.
std::string ChatPlayerName(const CGameApp& app, int userId);

// The line shown on entering the table: the room's name and second name, and the table number unless the user
// sits in an anonymous room.
std::string WelcomeLine(const CGameApp& app);

// The own sends: the chat text sent to the others with its local echo, and a face.
std::string OwnChatEchoLine(const std::string& text);
std::string FaceText(int number);
std::string FaceEchoLine(int number);

// Watchers coming and going (the user id of the watcher).
std::string WatcherEnterLine(const CGameApp& app, int userId);
std::string WatcherLeaveLine(const CGameApp& app, int userId);

// Players entering and leaving tables (the player's slot).
std::string UserEnterTableLine(const CGameApp& app, const PlayerSlot& slot);
std::string UserLeaveTableLine(const CGameApp& app, const PlayerSlot& slot);

// The own table changed (read from the application's table number).
std::string RandomTableLine(const CGameApp& app);
std::string TableChangedLine(const CGameApp& app);

// Lines from notification bodies.
std::string UserChatLine(const CGameApp& app, const void* body, std::size_t length);
std::string ChatRecordLine(const CGameApp& app, const void* body, std::size_t length);
std::string PlayerCalledLine(const CGameApp& app, const void* body, std::size_t length);
std::string ScoreAmuletLines(const CGameApp& app, const void* body, std::size_t length);
std::string SafeBoxLines(const CGameApp& app, const void* body, std::size_t length);
std::string RechargeLine(const CGameApp& app, const void* body, std::size_t length);
std::string GameScoreLine(const CGameApp& app, const void* body, std::size_t length);
std::string NewClothesLine(const CGameApp& app, const void* body, std::size_t length);
std::string MembershipLine(const CGameApp& app, const void* body, std::size_t length);
std::string LotteryInfoLine(const CGameApp& app, const void* body, std::size_t length);
std::string LotteryInfo2Line(const CGameApp& app, const void* body, std::size_t length);
std::string LotteryResultLine(const void* body, std::size_t length);
std::string LotteryBroadcastLine(const void* body, std::size_t length);
std::string SystemNoticeLine(const void* body, std::size_t length);

// What the user typed (UTF-8 from the input box) as the GBK text of a chat request: characters GBK cannot hold
// (emoji and others an input method can give) become "?", then the text is cut to the request's 61 bytes on a
// character boundary. The result never holds a byte sequence that is no GBK character.
std::string ChatInputText(std::string_view utf8);
