/*
 * Makes a move as a client does, working out its record while the squares still hold the old
 * position, and turns boards and square lists into values that tests can compare.
 */
#include "BoardFixtures.h"

MoveRecord Play(CQiPan& board, int fr, int fc, int tr, int tc)
{
    const MoveInfo info = ClientMove(board, {fr, fc}, {tr, tc});
    // AppendMove sets the destination's mark to 1, so the old marks must go before it.
    board.ClearMarks();
    board.AppendMove(info);
    BoardCell& to = board.Cell({tr, tc});
    to.piece = PieceOf(info.piece);
    to.occupied = 1;
    BoardCell& from = board.Cell({fr, fc});
    from.piece = kNoPiece;
    from.occupied = 0;
    from.mark = 2;
    return board.MoveList.back();
}

std::vector<int> CellValues(const CQiPan& board)
{
    std::vector<int> v;
    for (const auto& c : board.Cells)
        v.insert(v.end(), {c.piece, c.occupied, c.mark});
    return v;
}

std::string SquaresText(const Square* list, int count)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += (i ? " (" : "(") + std::to_string(list[i].row) + "," + std::to_string(list[i].column) + ")";
    return s;
}
