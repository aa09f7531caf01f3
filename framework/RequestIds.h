// The framework's request ids and the reply codes it reads. A request id is the code word of the request message;
// the reply carries its code in the same word. The local codes 1030 and 1031 never come from the server: the
// connection makes them for a reply that did not come in time and for a link that is down. 60031 is both a reply
// code (the reply data is a text to show) and, as a notification id, the server's system notice.
#pragma once

// Requests.
inline constexpr int REQ_SAFEBOX_OPEN = 200040;
inline constexpr int REQ_SAFEBOX_TAKE = 200041;
inline constexpr int REQ_SAFEBOX_SAVE = 200042;
inline constexpr int REQ_SAFEBOX_QUERY = 200043;
inline constexpr int REQ_ENTER_GAME = 200110;
inline constexpr int REQ_CHECK_VERSION = 201001;
inline constexpr int REQ_LATENCY_REPORT = 201020;
inline constexpr int REQ_LEAVE_TABLE = 201120;
inline constexpr int REQ_LEAVE_GAME = 201125;
inline constexpr int REQ_QUERY_GAME_RUNNING = 201130;
inline constexpr int REQ_GET_TABLE_DATA = 201140;
inline constexpr int REQ_START = 201160;
inline constexpr int REQ_START_CHECKED = 201161;
inline constexpr int REQ_CONCEDE = 201180;
inline constexpr int REQ_CALL_PLAYER = 201200;
inline constexpr int REQ_CHAT_TO_OTHERS = 201210;
inline constexpr int REQ_CHAT_TO_ALL = 201211;
inline constexpr int REQ_CHANGE_TABLE = 201300;
inline constexpr int REQ_RANDOM_TABLE = 201302;
inline constexpr int REQ_SILVER_REWARD = 201303;
inline constexpr int REQ_ACTIVITY_CONFIG = 201308;
inline constexpr int REQ_RELIEF_CLAIM = 214000;
inline constexpr int REQ_RELIEF_CLAIM_EX = 214001;
inline constexpr int REQ_RELIEF_CONFIG = 214010;
inline constexpr int REQ_LOTTERY_DRAW = 214102;
inline constexpr int REQ_LOTTERY_DRAW_2 = 214104;

// Reply codes.
inline constexpr int REPLY_OK = 10;
inline constexpr int REPLY_TIMEOUT = 1030;
inline constexpr int REPLY_NOT_CONNECTED = 1031;
inline constexpr int REPLY_SERVER_TEXT = 60031;
inline constexpr int REPLY_ENTER_OK = 200500;
inline constexpr int REPLY_ENTER_RUNNING = 200510;
inline constexpr int REPLY_GAME_RUNNING = 210030;
