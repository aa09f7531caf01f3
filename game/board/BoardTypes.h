// The vocabulary of the board: colours, piece identities and kinds, squares, fixed-capacity lists and the cells of
// the board, as small types with constexpr helpers.
//
// A PieceId (0-31) names one of the 32 pieces for the whole game: 0-15 are Red, 16-31 Black (Red id + 16),
// kNoPiece (-1) is no piece. Within a colour, id & 15 gives the kind: 0-4 pawns, 5-6 cannons, 7-8 knights,
// 9-10 rooks, 11-12 elephants, 13-14 advisors, 15 the king. A PieceType (0-13) is the kind with its colour: Red
// 0 pawn, 1 cannon, 2 knight, 3 rook, 4 elephant, 5 advisor, 6 king; Black the same plus 7. Records that travel keep
// their pieces as 32-bit integers; PieceOf turns such a value into a PieceId (kNoPiece for anything out of range).
//
// Rows run 0-9 from Black's back rank, columns 0-8 from the left as Red sees it; square index = row * 9 + column.
#pragma once

#include <cstdint>

inline constexpr int kRows = 10;
inline constexpr int kColumns = 9;
inline constexpr int kSquares = kRows * kColumns;

// The two sides, with the values the board's operations have always used (1 Red, 0 Black).
enum Colour : std::int8_t { kBlack = 0, kRed = 1 };

constexpr Colour operator~(Colour c)
{
    return c == kRed ? kBlack : kRed;
}

enum PieceId : std::int8_t { kNoPiece = -1, kRedKing = 15, kBlackKing = 31 };

// Piece kinds (id & 15 mapped to a kind; also the Red PieceType).
enum PieceKind : std::int8_t {
    kPawn = 0,
    kCannon = 1,
    kKnight = 2,
    kRook = 3,
    kElephant = 4,
    kAdvisor = 5,
    kKing = 6,
    kNoKind = -1
};

constexpr bool IsValidPiece(int piece)
{
    return piece >= 0 && piece <= 31;
}

// The PieceId of a 32-bit value from a record; kNoPiece for -1 and for anything outside 0-31.
constexpr PieceId PieceOf(std::int32_t value)
{
    return IsValidPiece(value) ? static_cast<PieceId>(value) : kNoPiece;
}

// The kind of a valid PieceId (pawn ... king), kNoKind for any other value.
constexpr PieceKind PieceKindOf(int piece)
{
    constexpr PieceKind kinds[16] = {kPawn,   kPawn, kPawn, kPawn,     kPawn,     kCannon,  kCannon,  kKnight,
                                     kKnight, kRook, kRook, kElephant, kElephant, kAdvisor, kAdvisor, kKing};
    return IsValidPiece(piece) ? kinds[piece & 15] : kNoKind;
}

// The PieceType of a PieceId; -1 for a negative id or one above 31.
constexpr int GetPieceType(int piece)
{
    int kind = PieceKindOf(piece);
    return kind < 0 ? -1 : (piece > 15 ? kind + 7 : kind);
}

// Non-zero for an id below 16 (Red's ids).
constexpr int IsRedPiece(int piece)
{
    return piece < 16 ? 1 : 0;
}

// The colour of a valid piece.
constexpr Colour ColourOf(int piece)
{
    return piece < 16 ? kRed : kBlack;
}

// The king of a colour.
constexpr PieceId KingOf(Colour c)
{
    return c == kRed ? kRedKing : kBlackKing;
}

// A square as (row, column); Square{} = (-1, -1) stands for none.
struct Square {
    std::int32_t row = -1;
    std::int32_t column = -1;
    friend bool operator==(const Square&, const Square&) = default;
};

constexpr bool IsOnBoard(int row, int column)
{
    return row >= 0 && row < kRows && column >= 0 && column < kColumns;
}
constexpr bool IsOnBoard(Square s)
{
    return IsOnBoard(s.row, s.column);
}
// The index (row * 9 + column) of a square on the board, and the square of an index.
constexpr int IndexOf(Square s)
{
    return s.row * kColumns + s.column;
}
constexpr Square SquareAt(int index)
{
    return {index / kColumns, index % kColumns};
}

// The two squares of a move: where the piece stands and where it goes.
struct MoveSquares {
    Square from;
    Square to;
};

// A list of at most N values that carries its own count: what move generation and the rules hand out in place of
// a bare array and a count. Adding beyond N is refused (push_back gives false), so no caller can overflow it.
template <typename T, int N> class FixedList
{
public:
    static constexpr int kCapacity = N;

    int size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    void clear() { m_count = 0; }
    bool push_back(const T& v)
    {
        if (m_count >= N)
            return false;
        m_items[m_count++] = v;
        return true;
    }
    // Keeps the first n entries (n at most the current count).
    void resize(int n) { m_count = n < 0 ? 0 : (n < m_count ? n : m_count); }
    const T& operator[](int i) const { return m_items[i]; }
    T& operator[](int i) { return m_items[i]; }
    const T* begin() const { return m_items; }
    const T* end() const { return m_items + m_count; }
    T* begin() { return m_items; }
    T* end() { return m_items + m_count; }
    bool contains(const T& v) const
    {
        for (int i = 0; i < m_count; ++i)
            if (m_items[i] == v)
                return true;
        return false;
    }

private:
    T m_items[N];
    int m_count = 0;
};

// The squares one piece's movement gives: at most 20 (a rook or cannon has 17).
inline constexpr int kSquareListSize = 20;
using SquareList = FixedList<Square, kSquareListSize>;

// The squares of one side: room for every square, so that even a board holding more pieces than a game can have
// never overflows it.
using SideList = FixedList<Square, kSquares>;

// The chased squares a move records: at most four (a move attacking more counts as chasing none).
using ChasedList = FixedList<Square, 4>;

// One square of the board: the piece on it, whether the piece is on the board (occupied 1; a piece left with 0 is
// hidden and counts as absent) and the last-move mark (0 none, 1 destination, 2 origin). Where the square is
// drawn belongs to the board's view.
struct BoardCell {
    PieceId piece = kNoPiece;
    std::int32_t occupied = 0;
    std::int32_t mark = 0;
};

// The start square of every PieceId (Black on the mirrored row of the Red piece with the same kind slot).
constexpr Square StartSquare(int piece)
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
