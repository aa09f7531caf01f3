// The vocabulary of the board: piece identities and kinds, squares, square lists and the cells of the board.
//
// A PieceId (0-31) names one of the 32 pieces for the whole game: 0-15 are Red, 16-31 Black (Red id + 16), -1 is
// no piece. Within a colour, id & 15 gives the kind: 0-4 pawns, 5-6 cannons, 7-8 knights, 9-10 rooks, 11-12
// elephants, 13-14 advisors, 15 the king. A PieceType (0-13) is the kind with its colour: Red 0 pawn, 1 cannon,
// 2 knight, 3 rook, 4 elephant, 5 advisor, 6 king; Black the same plus 7.
//
// Rows run 0-9 from Black's back rank, columns 0-8 from the left as Red sees it; square index = row * 9 + column.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int kRows = 10;
inline constexpr int kColumns = 9;
inline constexpr int kSquares = kRows * kColumns;

inline constexpr int kRedKing = 15;
inline constexpr int kBlackKing = 31;

// Colours as the board's operations take them.
inline constexpr int kBlack = 0;
inline constexpr int kRed = 1;

// Piece kinds (id & 15 mapped to a kind; also the Red PieceType).
enum PieceKind : int { kPawn = 0, kCannon = 1, kKnight = 2, kRook = 3, kElephant = 4, kAdvisor = 5, kKing = 6 };

inline constexpr bool IsValidPiece(int piece)
{
    return piece >= 0 && piece <= 31;
}
inline constexpr bool IsOnBoard(int row, int column)
{
    return row >= 0 && row < kRows && column >= 0 && column < kColumns;
}

// The kind of a valid PieceId (pawn ... king), -1 for any other value.
inline constexpr int PieceKindOf(int piece)
{
    constexpr int kinds[16] = {kPawn,   kPawn, kPawn, kPawn,     kPawn,     kCannon,  kCannon,  kKnight,
                               kKnight, kRook, kRook, kElephant, kElephant, kAdvisor, kAdvisor, kKing};
    return IsValidPiece(piece) ? kinds[piece & 15] : -1;
}

// The PieceType of a PieceId; -1 for a negative id or one above 31.
inline constexpr int GetPieceType(int piece)
{
    int kind = PieceKindOf(piece);
    return kind < 0 ? -1 : (piece > 15 ? kind + 7 : kind);
}

// Non-zero for an id below 16 (Red's ids).
inline constexpr int IsRedPiece(int piece)
{
    return piece < 16 ? 1 : 0;
}

// The colour of a valid piece: kRed or kBlack.
inline constexpr int ColourOf(int piece)
{
    return piece < 16 ? kRed : kBlack;
}

// A square as (row, column); (-1, -1) stands for none.
struct Square {
    std::int32_t row = -1;
    std::int32_t column = -1;
    friend bool operator==(const Square&, const Square&) = default;
};

// Every list that move generation fills has room for 20 squares.
inline constexpr int kSquareListSize = 20;
using SquareList = std::array<Square, kSquareListSize>;

// A list of the squares of one side: room for every square, so that even a board holding more pieces than a game
// can have never overflows it.
using SideList = std::array<Square, kSquares>;

// One square of the board (five 32-bit integers): the piece on it, the pixel centre of the square, whether the
// piece is on the board and drawn, and the last-move mark (0 none, 1 destination, 2 origin). A square holds a
// piece for every purpose only while occupied is 1 and the piece is a valid id.
struct BoardCell {
    std::int32_t piece = -1;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t occupied = 0;
    std::int32_t mark = 0;
};
static_assert(sizeof(BoardCell) == 20);

// The start square of every PieceId (Black on the mirrored row of the Red piece with the same kind slot).
inline constexpr Square StartSquare(int piece)
{
    constexpr Square red[16] = {{6, 0}, {6, 2}, {6, 4}, {6, 6}, {6, 8}, {7, 1}, {7, 7}, {9, 1},
                                {9, 7}, {9, 0}, {9, 8}, {9, 2}, {9, 6}, {9, 3}, {9, 5}, {9, 4}};
    if (!IsValidPiece(piece))
        return {};
    Square s = red[piece & 15];
    if (piece > 15)
        s.row = 9 - s.row;
    return s;
}
