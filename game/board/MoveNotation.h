// The traditional notation of a move as the system stores it: four 2-byte GBK units (piece name, file of the
// origin, direction, file of the destination or number of rows), e.g. 炮二平五 for Red and "马8 进7 " for Black,
// whose files and counts are an ASCII digit followed by a blank. Two pieces of one kind on a file are not told
// apart. The text looks only at its arguments, never at a board.
#pragma once

#include "game/board/BoardTypes.h"
#include "game/board/MoveRecord.h"

#include <cstdint>

inline constexpr int kMoveTextSize = 16;

// Writes the NUL-terminated text (8 bytes) of the piece's move into text[0..16). Input that is no move (a piece
// id outside 0-31 or a square off the board) gives "????????" instead, so that moves from the wire can never index
// outside the tables.
void FormatMoveText(std::int32_t piece, MoveSquares move, char* text);

// The move-list record of a move, with its notation: from a MoveInfo or from any record that names its fields
// alike (the server's moves do).
template <typename Move> MoveRecord MakeMoveRecord(const Move& move)
{
    MoveRecord out;
    out.piece = move.piece;
    out.captured = move.captured;
    out.timeUsed = move.timeUsed;
    out.fromRow = move.fromRow;
    out.fromColumn = move.fromColumn;
    out.toRow = move.toRow;
    out.toColumn = move.toColumn;
    out.flags = move.flags;
    for (int i = 0; i < 4; ++i)
        out.chased[i] = move.chased[i];
    FormatMoveText(move.piece, {{move.fromRow, move.fromColumn}, {move.toRow, move.toColumn}}, out.text);
    return out;
}
