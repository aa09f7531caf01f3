#include "game/board/MoveRules.h"

#include <cstdlib>

PieceMap StartPieceMap()
{
    PieceMap map;
    for (int piece = 0; piece < 32; ++piece)
        map.Set(StartSquare(piece), static_cast<PieceId>(piece));
    return map;
}

namespace rules {

namespace {

struct KingSteps {
    Square from;
    Square to[4];
    int count;
};

// The king's orthogonal steps inside its palace; a king outside its palace has none.
constexpr KingSteps kRedKingSteps[9] = {
    {{7, 3}, {{7, 4}, {8, 3}}, 2},
    {{7, 4}, {{7, 3}, {7, 5}, {8, 4}}, 3},
    {{7, 5}, {{7, 4}, {8, 5}}, 2},
    {{8, 3}, {{7, 3}, {8, 4}, {9, 3}}, 3},
    {{8, 4}, {{8, 3}, {7, 4}, {8, 5}, {9, 4}}, 4},
    {{8, 5}, {{7, 5}, {8, 4}, {9, 5}}, 3},
    {{9, 3}, {{8, 3}, {9, 4}}, 2},
    {{9, 4}, {{8, 4}, {9, 3}, {9, 5}}, 3},
    {{9, 5}, {{8, 5}, {9, 4}}, 2},
};
constexpr KingSteps kBlackKingSteps[9] = {
    {{0, 3}, {{0, 4}, {1, 3}}, 2},
    {{0, 4}, {{0, 3}, {0, 5}, {1, 4}}, 3},
    {{0, 5}, {{0, 4}, {1, 5}}, 2},
    {{1, 3}, {{0, 3}, {1, 4}, {2, 3}}, 3},
    {{1, 4}, {{1, 3}, {0, 4}, {1, 5}, {2, 4}}, 4},
    {{1, 5}, {{0, 5}, {1, 4}, {2, 5}}, 3},
    {{2, 3}, {{1, 3}, {2, 4}}, 2},
    {{2, 4}, {{1, 4}, {2, 3}, {2, 5}}, 3},
    {{2, 5}, {{1, 5}, {2, 4}}, 2},
};

const KingSteps* FindKingSteps(bool red, int row, int column)
{
    const KingSteps* table = red ? kRedKingSteps : kBlackKingSteps;
    for (int i = 0; i < 9; ++i)
        if (table[i].from.row == row && table[i].from.column == column)
            return &table[i];
    return nullptr;
}

PieceId EnemyKingOf(PieceId piece)
{
    return KingOf(~ColourOf(piece));
}

bool SameColour(PieceId a, PieceId b)
{
    return (a < 16) == (b < 16);
}

int Between(const PieceMap& map, Square from, Square to)
{
    if (from.row == to.row)
        return CountBetweenInRow(map, from.row, from.column, to.column);
    return CountBetweenInColumn(map, from.column, from.row, to.row);
}

// Whether the piece on `from` reaches the square of the enemy king `to` (which holds a piece of the other colour):
// the candidates and blocking rules with dropOwn 1, decided for that one square without building the list.
bool ReachesEnemyKing(const PieceMap& map, PieceId piece, Square from, Square to)
{
    int dr = to.row - from.row;
    int dc = to.column - from.column;
    bool red = piece < 16;
    switch (PieceKindOf(piece)) {
    case kPawn:
        if (red) {
            if (from.row == 5 || from.row == 6)
                return dr == -1 && dc == 0;
            if (from.row <= 4)
                return (dr == 0 && (dc == 1 || dc == -1)) || (dr == -1 && dc == 0);
            return false;
        }
        if (from.row == 3 || from.row == 4)
            return dr == 1 && dc == 0;
        if (from.row >= 5)
            return (dr == 0 && (dc == 1 || dc == -1)) || (dr == 1 && dc == 0);
        return false;
    case kRook:
        return (dr == 0) != (dc == 0) && Between(map, from, to) == 0;
    case kCannon:
        return (dr == 0) != (dc == 0) && Between(map, from, to) == 1;
    case kKnight: {
        int ar = std::abs(dr), ac = std::abs(dc);
        if (!((ar == 1 && ac == 2) || (ar == 2 && ac == 1)))
            return false;
        if (ac > ar)
            return map.Get(from.row, from.column + dc / 2) < 0;
        return map.Get(from.row + dr / 2, from.column) < 0;
    }
    case kElephant:
        if (std::abs(dr) != 2 || std::abs(dc) != 2)
            return false;
        if (from.row <= 4 ? to.row > 4 : to.row < 5)
            return false;
        return map.Get(from.row + dr / 2, from.column + dc / 2) < 0;
    case kAdvisor: {
        int centreRow = red ? 8 : 1;
        if (from.row == centreRow || from.column == 4)
            return (to.row == centreRow - 1 || to.row == centreRow + 1) && (to.column == 3 || to.column == 5);
        return to.row == centreRow && to.column == 4;
    }
    default:
        // A king's step onto the enemy king's square is always on the enemy king's open column, which the
        // blocking rules remove; kings attack each other only by facing.
        return false;
    }
}

// True when both kings stand on one column with no piece between them.
bool KingsFace(const PieceMap& map)
{
    Square red = FindPiece(map, kRedKing);
    Square black = FindPiece(map, kBlackKing);
    return red.row >= 0 && black.row >= 0 && red.column == black.column &&
           CountBetweenInColumn(map, red.column, red.row, black.row) == 0;
}

} // namespace

int GetCandidateMoves(PieceId piece, Square from, SquareList& out)
{
    out.clear();
    int kind = PieceKindOf(piece);
    if (kind < 0 || !IsOnBoard(from))
        return 0;
    const int row = from.row, column = from.column;
    Square slots[kSquareListSize];
    int n = 0;
    bool red = piece < 16;
    switch (kind) {
    case kPawn:
        if (red) {
            if (row == 6 || row == 5)
                slots[n++] = {row - 1, column};
            else if (row <= 4) {
                slots[n++] = {row, column - 1};
                slots[n++] = {row - 1, column};
                slots[n++] = {row, column + 1};
            }
        } else {
            if (row == 3 || row == 4)
                slots[n++] = {row + 1, column};
            else if (row >= 5) {
                slots[n++] = {row, column - 1};
                slots[n++] = {row + 1, column};
                slots[n++] = {row, column + 1};
            }
        }
        break;
    case kRook:
    case kCannon:
        for (int r = 0; r < kRows; ++r)
            if (r != row)
                slots[n++] = {r, column};
        for (int c = 0; c < kColumns; ++c)
            if (c != column)
                slots[n++] = {row, c};
        break;
    case kKnight: {
        constexpr int steps[8][2] = {{-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}, {1, 2}, {2, 1}, {2, -1}, {1, -2}};
        for (auto& s : steps)
            slots[n++] = {row + s[0], column + s[1]};
        break;
    }
    case kElephant: {
        constexpr int steps[4][2] = {{-2, -2}, {-2, 2}, {2, 2}, {2, -2}};
        for (auto& s : steps) {
            int r = row + s[0];
            if (row <= 4 ? r > 4 : r < 5)
                continue; // an elephant never crosses the river
            slots[n++] = {r, column + s[1]};
        }
        break;
    }
    case kAdvisor: {
        int centre = red ? 8 : 1;
        if (row == centre || column == 4) {
            slots[n++] = {centre - 1, 3};
            slots[n++] = {centre - 1, 5};
            slots[n++] = {centre + 1, 5};
            slots[n++] = {centre + 1, 3};
        } else {
            slots[n++] = {centre, 4};
        }
        break;
    }
    default:
        if (const KingSteps* k = FindKingSteps(red, row, column))
            for (int i = 0; i < k->count; ++i)
                slots[n++] = k->to[i];
        break;
    }
    for (int i = 0; i < n; ++i)
        if (IsOnBoard(slots[i]))
            out.push_back(slots[i]);
    return out.size();
}

int FilterBlockedMoves(const PieceMap& map, PieceId piece, Square from, SquareList& list, int dropOwn)
{
    int kind = PieceKindOf(piece);
    if (kind < 0 || !IsOnBoard(from)) {
        list.clear();
        return 0;
    }
    const int row = from.row, column = from.column;
    Square enemyKing = kind == kKing ? FindPiece(map, EnemyKingOf(piece)) : Square{};
    int kept = 0;
    for (int i = 0; i < list.size(); ++i) {
        Square d = list[i];
        if (!IsOnBoard(d))
            continue;
        PieceId target = map.Get(d);
        if (dropOwn && target >= 0 && SameColour(target, piece))
            continue;
        bool keep = true;
        switch (kind) {
        case kElephant:
            keep = map.Get((row + d.row) / 2, (column + d.column) / 2) < 0;
            break;
        case kKnight:
            if (std::abs(d.column - column) > std::abs(d.row - row))
                keep = map.Get(row, (column + d.column) / 2) < 0;
            else
                keep = map.Get((row + d.row) / 2, column) < 0;
            break;
        case kRook:
        case kCannon: {
            if (d.row != row && d.column != column) {
                keep = false;
                break;
            }
            int n = Between(map, {row, column}, d);
            keep = kind == kRook ? n == 0 : (target >= 0 ? n == 1 : n == 0);
            break;
        }
        case kKing:
            if (enemyKing.row >= 0 && d.column == enemyKing.column &&
                CountBetweenInColumn(map, d.column, d.row, enemyKing.row) == 0)
                keep = false;
            break;
        default:
            break;
        }
        if (keep)
            list[kept++] = d;
    }
    list.resize(kept);
    return kept;
}

int FilterSelfCheck(const PieceMap& map, PieceId piece, Square from, SquareList& list)
{
    if (!IsValidPiece(piece) || !IsOnBoard(from)) {
        list.clear();
        return 0;
    }
    const Colour enemy = ~ColourOf(piece);
    int kept = 0;
    for (int i = 0; i < list.size(); ++i) {
        Square d = list[i];
        if (!IsOnBoard(d))
            continue;
        PieceMap tried = map;
        tried.Set(from, kNoPiece);
        tried.Set(d, piece);
        if (!SideAttacksKing(tried, enemy))
            list[kept++] = d;
    }
    list.resize(kept);
    return kept;
}

int GetLegalMoves(const PieceMap& map, PieceId piece, Square from, SquareList& out)
{
    GetCandidateMoves(piece, from, out);
    FilterBlockedMoves(map, piece, from, out, 1);
    return FilterSelfCheck(map, piece, from, out);
}

int IsTargetInList(Square target, const SquareList& list)
{
    return list.contains(target) ? 1 : 0;
}

int CountBetweenInRow(const PieceMap& map, int row, int columnA, int columnB)
{
    if (!IsOnBoard(row, columnA) || !IsOnBoard(row, columnB))
        return 0;
    int lo = columnA < columnB ? columnA : columnB;
    int hi = columnA < columnB ? columnB : columnA;
    int n = 0;
    for (int c = lo + 1; c < hi; ++c)
        n += map.Get(row, c) >= 0;
    return n;
}

int CountBetweenInColumn(const PieceMap& map, int column, int rowA, int rowB)
{
    if (!IsOnBoard(rowA, column) || !IsOnBoard(rowB, column))
        return 0;
    int lo = rowA < rowB ? rowA : rowB;
    int hi = rowA < rowB ? rowB : rowA;
    int n = 0;
    for (int r = lo + 1; r < hi; ++r)
        n += map.Get(r, column) >= 0;
    return n;
}

Square FindPiece(const PieceMap& map, PieceId piece)
{
    if (!IsValidPiece(piece))
        return {};
    for (int i = 0; i < kSquares; ++i)
        if (map.at[i] == piece)
            return SquareAt(i);
    return {};
}

int FindPiecesOfSide(const PieceMap& map, Colour colour, SideList& out)
{
    out.clear();
    for (int i = 0; i < kSquares; ++i) {
        PieceId p = map.At(i);
        if (p >= 0 && ColourOf(p) == colour)
            out.push_back(SquareAt(i));
    }
    return out.size();
}

int AttacksKing(const PieceMap& map, PieceId piece, Square from)
{
    if (!IsValidPiece(piece) || !IsOnBoard(from))
        return 0;
    Square target = FindPiece(map, EnemyKingOf(piece));
    if (target.row < 0)
        return 0;
    if (KingsFace(map))
        return 1;
    SquareList list;
    GetCandidateMoves(piece, from, list);
    FilterBlockedMoves(map, piece, from, list, 1);
    return IsTargetInList(target, list);
}

bool SideAttacksKing(const PieceMap& map, Colour colour)
{
    Square target = FindPiece(map, KingOf(~colour));
    if (target.row < 0)
        return false;
    if (KingsFace(map))
        return true;
    for (int i = 0; i < kSquares; ++i) {
        PieceId p = map.At(i);
        if (p >= 0 && ColourOf(p) == colour && ReachesEnemyKing(map, p, SquareAt(i), target))
            return true;
    }
    return false;
}

int CanReach(const PieceMap& map, Square target, PieceId piece, Square from, int dropOwn)
{
    if (!IsOnBoard(target) || !IsOnBoard(from))
        return 0;
    SquareList list;
    GetCandidateMoves(piece, from, list);
    FilterBlockedMoves(map, piece, from, list, dropOwn);
    return IsTargetInList(target, list);
}

int GenerateLegalMoves(const PieceMap& map, Colour colour, BoardMoveList& out)
{
    out.clear();
    SquareList list;
    for (int i = 0; i < kSquares; ++i) {
        PieceId p = map.At(i);
        if (p < 0 || ColourOf(p) != colour)
            continue;
        GetLegalMoves(map, p, SquareAt(i), list);
        for (Square to : list)
            out.push_back({static_cast<std::int8_t>(i), static_cast<std::int8_t>(IndexOf(to))});
    }
    return out.size();
}

} // namespace rules
