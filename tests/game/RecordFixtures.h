// Record files for the game's tests, written by the board's own writer: a short game played on the board as a
// client plays it (with a capture), the records of the stay of a ranked room with two seated players, and the
// bytes of such a file.
#pragma once

#include "board/BoardSetup.h"
#include "game/board/CQiPan.h"
#include "game/board/RecordFile.h"
#include "game/board/RecordHeader.h"
#include "platform/Text.h"

#include <string>
#include <vector>

namespace record_fixtures {

// Makes the move of the piece on (fr, fc) to (tr, tc) as a client does (flags and chased pieces from the rules).
inline void Play(CQiPan& board, int fr, int fc, int tr, int tc)
{
    const MoveInfo info = ClientMove(board, {fr, fc}, {tr, tc});
    board.AppendMove(info);
    board.Cell({tr, tc}).piece = PieceOf(info.piece);
    board.Cell({tr, tc}).occupied = 1;
    board.Cell({fr, fc}).piece = kNoPiece;
    board.Cell({fr, fc}).occupied = 0;
}

// Five moves: 炮二平五, 马8进7, 炮五进四 (takes the middle soldier), 马2进3, 马二进三.
inline std::vector<MoveRecord> ShortGame()
{
    CQiPan board = StartBoard();
    Play(board, 7, 7, 7, 4);
    Play(board, 0, 7, 2, 6);
    Play(board, 7, 4, 3, 4);
    Play(board, 0, 1, 2, 2);
    Play(board, 9, 7, 7, 6);
    return board.MoveList;
}

inline RecordHeader Header()
{
    unsigned char start[572] = {};
    start[124] = 9;  // game number
    start[128] = 1;  // Red's chair
    start[452] = 20; // minutes
    start[456] = 60; // countdown
    return MakeRecordHeader(start, sizeof start, LocalTime{2026, 12, 19, 7, 30, 5, 0, 6});
}

inline RecordStayInfo Stay()
{
    RecordStayInfo s{};
    s.launch.gameId = 11;
    GbkCopyField(s.launch.serverHost, sizeof s.launch.serverHost, "127.0.0.1");
    s.launch.roomId = 5;
    s.launch.lobbyWindow = 77;
    s.launch.userId = 1001;
    s.launch.tableNo = 3;
    s.launch.chairNo = 1;
    s.launch.serverPort = 4321;
    GbkCopyField(s.launch.windowTitle, sizeof s.launch.windowTitle, Gbk(u8"中国象棋 - 新手区"));
    GbkCopyField(s.room.roomName, sizeof s.room.roomName, Gbk(u8"新手区"));
    s.room.optionsB = 0x20000000;
    s.table.tableNo = 3;
    s.table.playerCount = 2;
    s.players[0].userId = 2002;
    GbkCopyField(s.players[0].userName, sizeof s.players[0].userName, Gbk(u8"楚河/汉界"));
    GbkCopyField(s.players[0].levelTitle, sizeof s.players[0].levelTitle, Gbk(u8"棋士(三级)"));
    s.players[0].chairNo = 0;
    s.players[1].userId = 1001;
    GbkCopyField(s.players[1].userName, sizeof s.players[1].userName, Gbk(u8"红方"));
    GbkCopyField(s.players[1].levelTitle, sizeof s.players[1].levelTitle, Gbk(u8"(大师)"));
    s.players[1].chairNo = 1;
    return s;
}

// The file's bytes as the board's writer makes them.
inline std::vector<unsigned char> Bytes(const std::vector<MoveRecord>& moves = ShortGame())
{
    return EncodeRecordFile(Header(), Stay(), moves);
}

// Writes the record with the board's writer; its path.
inline std::string Write(const std::string& path, const std::vector<MoveRecord>& moves = ShortGame())
{
    WriteRecordFile(path, Header(), Stay(), moves);
    return path;
}

} // namespace record_fixtures
