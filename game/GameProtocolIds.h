// The ids of the game's own requests and notifications. Several ids serve both ways: the server echoes a
// player's start, draw and undo exchanges and settings to the table under the request's id, told apart only by
// the packet kind (a notification is a message, a reply a response). The framework's ids are in
// framework/RequestIds.h; REQ_START and REQ_CONCEDE are shared with it.
#pragma once

#include "framework/RequestIds.h"

// Requests.
inline constexpr int REQ_DRAW_ASK = 201215;
inline constexpr int REQ_DRAW_REPLY = 201218;
inline constexpr int REQ_GAME_SETTINGS = 227000;
inline constexpr int REQ_MOVE = 227010;
inline constexpr int REQ_UNDO_ASK = 227505;
inline constexpr int REQ_UNDO_REPLY = 227508;
inline constexpr int REQ_READY_SETUP = 400009;
inline constexpr int REQ_READY = 400013;
inline constexpr int REQ_OPPONENT_TIMEOUT = 400015;

// The reply of an undo or draw question when this move's questions are used up.
inline constexpr int REPLY_ASK_LIMIT = 11001;

// Notifications the game handles itself.
inline constexpr int NTF_START = 201160;
inline constexpr int NTF_DRAW_ASK = 201215;
inline constexpr int NTF_DRAW_REPLY = 201218;
inline constexpr int NTF_GAME_START = 211040;
inline constexpr int NTF_GAME_OVER = 211080;
inline constexpr int NTF_TABLE_REFRESH = 211300;
inline constexpr int NTF_GAME_SETTINGS = 227000;
inline constexpr int NTF_MOVE = 227500;
inline constexpr int NTF_UNDO_ASK = 227505;
inline constexpr int NTF_UNDO_REPLY = 227508;
inline constexpr int NTF_UNDO_DONE = 227510;
inline constexpr int NTF_READY_SETUP = 400009;
inline constexpr int NTF_PLAYER_OFFLINE = 400011;
inline constexpr int NTF_READY = 400013;
inline constexpr int NTF_PLAYER_ONLINE = 400016;
inline constexpr int NTF_RANK_LIST = 400017;
inline constexpr int NTF_RANK_INFO = 400018;
