// The ids of the server's notifications that the framework's router (CGameNotify) handles. A notification is a
// message from the server that answers no request; its code word is one of these ids and its data is the body.
// Some ids are also request ids or a reply code (201200, 201210, 60031): the same number, another meaning.
#pragma once

inline constexpr int NTF_CALL_PLAYER = 201200;
inline constexpr int NTF_CHAT = 201210;
inline constexpr int NTF_PLAYER_LEFT = 211000;
inline constexpr int NTF_USER_LEAVE_TABLE = 211010;
inline constexpr int NTF_USER_ENTER_TABLE = 211011;
inline constexpr int NTF_WATCHER_LEAVE = 211020;
inline constexpr int NTF_WATCHER_ENTER = 211025;
inline constexpr int NTF_RANDOM_TABLE = 211028;
inline constexpr int NTF_PLAYER_STATS = 211030;
inline constexpr int NTF_END_NO_SILVER = 211110;
inline constexpr int NTF_END_NO_SCORE = 211130;
inline constexpr int NTF_END_SCORE_LIMIT = 211132;
inline constexpr int NTF_END_PLAYER_GAMES = 211134;
inline constexpr int NTF_END_TABLE_GAMES = 211136;
inline constexpr int NTF_END_CLOSED_HOURS = 211137;
inline constexpr int NTF_END_SERVER_TEXT = 211138;
inline constexpr int NTF_CHAT_RECORD = 211200;
inline constexpr int NTF_SESSION_CLOSED = 211410;
inline constexpr int NTF_SAFEBOX_NOTICE = 211420;
inline constexpr int NTF_NEW_CLOTHES = 211430;
inline constexpr int NTF_MEMBERSHIP = 211440;
inline constexpr int NTF_TABLE_CHANGED = 211700;
inline constexpr int NTF_SCORE_AMULET = 211900;
inline constexpr int NTF_NAMES_CHANGED = 211910;
inline constexpr int NTF_TABLE_EXTRA = 211920;
inline constexpr int NTF_LOTTERY_INFO = 214100;
inline constexpr int NTF_LOTTERY_INFO_2 = 214101;
inline constexpr int NTF_LOTTERY_RESULT = 214102;
inline constexpr int NTF_LOTTERY_BROADCAST = 214103;
inline constexpr int NTF_RECHARGE = 230000;
inline constexpr int NTF_BALANCE_UPDATE = 230001;
inline constexpr int NTF_SCORE_RESULT = 230002;
inline constexpr int NTF_SYSTEM_NOTICE = 60031;

// Every id the framework's router handles, in the order of its handlers.
inline constexpr int kFrameworkNotifyIds[] = {
    NTF_PLAYER_STATS,     NTF_PLAYER_LEFT,       NTF_CHAT,
    NTF_CHAT_RECORD,      NTF_CALL_PLAYER,       NTF_WATCHER_ENTER,
    NTF_WATCHER_LEAVE,    NTF_END_NO_SILVER,     NTF_END_NO_SCORE,
    NTF_END_SCORE_LIMIT,  NTF_END_PLAYER_GAMES,  NTF_END_TABLE_GAMES,
    NTF_END_CLOSED_HOURS, NTF_END_SERVER_TEXT,   NTF_SESSION_CLOSED,
    NTF_SAFEBOX_NOTICE,   NTF_TABLE_CHANGED,     NTF_SCORE_AMULET,
    NTF_NAMES_CHANGED,    NTF_RECHARGE,          NTF_BALANCE_UPDATE,
    NTF_SCORE_RESULT,     NTF_TABLE_EXTRA,       NTF_NEW_CLOTHES,
    NTF_MEMBERSHIP,       NTF_LOTTERY_INFO,      NTF_LOTTERY_INFO_2,
    NTF_LOTTERY_RESULT,   NTF_LOTTERY_BROADCAST, NTF_SYSTEM_NOTICE,
    NTF_USER_ENTER_TABLE, NTF_USER_LEAVE_TABLE,  NTF_RANDOM_TABLE,
};
