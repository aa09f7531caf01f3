#include "game/board/PerpetualRules.h"

#include "platform/Text.h"

namespace rules {

namespace {

// The position with the move of the piece made.
PieceMap WithMove(const PieceMap& map, PieceId piece, MoveSquares move)
{
    PieceMap tried = map;
    tried.Set(move.from, kNoPiece);
    tried.Set(move.to, piece);
    return tried;
}

bool IsMove(PieceId piece, MoveSquares move)
{
    return IsValidPiece(piece) && IsOnBoard(move.to) && IsOnBoard(move.from);
}

// Whether q is among the chased pieces of the record; the slots are read in order and an empty slot ends them.
bool ChasedIn(const MoveRecord& m, int q)
{
    for (int c : m.chased) {
        if (c < 0)
            return false;
        if (c == q)
            return true;
    }
    return false;
}

} // namespace

int FindUnprotectedPieces(const PieceMap& map, Colour colour, SideList& out)
{
    out.clear();
    SideList side;
    FindPiecesOfSide(map, colour, side);
    for (int i = 0; i < side.size(); ++i) {
        bool covered = false;
        for (int j = 0; j < side.size() && !covered; ++j)
            covered = j != i && CanReach(map, side[i], map.Get(side[j]), side[j], 0);
        if (!covered)
            out.push_back(side[i]);
    }
    return out.size();
}

int FilterChased(const PieceMap& map, PieceId piece, Square from, SquareList& list)
{
    if (list.empty() || !IsValidPiece(piece) || !IsOnBoard(from)) {
        list.clear();
        return 0;
    }
    SideList unprotected;
    if (FindUnprotectedPieces(map, ~ColourOf(piece), unprotected) == 0) {
        list.clear();
        return 0;
    }
    int kept = 0;
    for (int i = 0; i < list.size(); ++i) {
        Square s = list[i];
        if (!IsOnBoard(s) || map.Get(s) < 0)
            continue;
        if (unprotected.contains(s))
            list[kept++] = s;
    }
    list.resize(kept);
    return kept;
}

int GetChasedPieces(const PieceMap& map, PieceId piece, Square from, SquareList& out)
{
    GetCandidateMoves(piece, from, out);
    FilterBlockedMoves(map, piece, from, out, 1);
    int n = FilterChased(map, piece, from, out);
    if (n > 4)
        out.clear();
    return out.size();
}

int IsPerpetualCheck(const PieceMap& map, std::span<const MoveRecord> moves, PieceId piece, MoveSquares move)
{
    const int n = static_cast<int>(moves.size());
    if (n < 12 || !IsMove(piece, move))
        return 0;
    if (!SideAttacksKing(WithMove(map, piece, move), ColourOf(piece)))
        return 0;
    // The mover's own previous moves: R1 is the record before the opponent's latest, R2 two before it, ...
    auto own = [&](int k) -> const MoveRecord& { return moves[n - 2 * k]; };

    // One checking piece over the last six own moves.
    bool onePiece = true;
    for (int k = 1; k <= 6; ++k) {
        if (!(own(k).flags & kMoveCheck))
            return 0;
        if (own(k).piece != piece) {
            onePiece = false;
            break;
        }
    }
    if (onePiece)
        return 1;

    // Two checking pieces over the last twelve.
    if (n < 24)
        return 0;
    int second = 0;
    bool hasSecond = false;
    bool twoPieces = true;
    for (int k = 1; k <= 12; ++k) {
        const MoveRecord& r = own(k);
        if (!(r.flags & kMoveCheck))
            return 0;
        if (r.piece == piece || (hasSecond && r.piece == second))
            continue;
        if (!hasSecond) {
            second = r.piece;
            hasSecond = true;
            continue;
        }
        twoPieces = false;
        break;
    }
    if (twoPieces)
        return 1;

    // Three checking pieces over the last eighteen.
    if (n < 36)
        return 0;
    int third = 0;
    bool hasThird = false;
    for (int k = 1; k <= 18; ++k) {
        const MoveRecord& r = own(k);
        if (!(r.flags & kMoveCheck))
            return 0;
        if (r.piece == piece || r.piece == second || (hasThird && r.piece == third))
            continue;
        if (!hasThird) {
            third = r.piece;
            hasThird = true;
            continue;
        }
        return 0;
    }
    return 1;
}

int IsPerpetualChase(const PieceMap& map, std::span<const MoveRecord> moves, PieceId piece, MoveSquares move)
{
    const std::size_t n = moves.size();
    if (n < 6 || !IsMove(piece, move))
        return 0;
    // B0 ... B5, oldest first; B5 is the opponent's latest move.
    const MoveRecord* b = moves.data() + (n - 6);
    int q = b[1].piece;
    if (b[0].piece != piece || b[2].piece != piece || b[4].piece != piece)
        return 0;
    if (b[3].piece != q || b[5].piece != q || !IsValidPiece(q))
        return 0;
    if ((q & 15) < 5 || (q & 15) > 14)
        return 0; // a pawn or the king may be chased for ever
    if (!ChasedIn(b[0], q) || !ChasedIn(b[2], q) || !ChasedIn(b[4], q))
        return 0;
    PieceMap tried = WithMove(map, piece, move);
    SquareList chased;
    GetChasedPieces(tried, piece, move.to, chased);
    for (Square s : chased)
        if (tried.Get(s) == q)
            return 1;
    return 0;
}

} // namespace rules

const std::string& PerpetualCaption()
{
    return Gbk(u8"中国象棋");
}
const std::string& PerpetualChaseText()
{
    return Gbk(u8"连抓棋子违例。");
}
const std::string& PerpetualCheckText()
{
    return Gbk(u8"连将违例。");
}
