#include "BoardFixtures.h"

CQiPan StartBoard()
{
    CQiPan board;
    board.ResetBoard();
    board.ShowSidePieces(kRed);
    board.ShowSidePieces(kBlack);
    board.ClearMoveList();
    return board;
}

CQiPan PositionBoard(std::initializer_list<std::array<int, 3>> pieces)
{
    CQiPan board = StartBoard();
    for (auto& c : board.Cells) {
        c.piece = kNoPiece;
        c.occupied = 0;
    }
    for (auto& p : pieces) {
        BoardCell& c = board.Cell({p[1], p[2]});
        c.piece = PieceOf(p[0]);
        c.occupied = 1;
    }
    return board;
}

MoveRecord Play(CQiPan& board, int fr, int fc, int tr, int tc)
{
    PieceMap map = board.Pieces();
    const PieceId piece = map.Get(fr, fc);
    ChasedList chased;
    MoveInfo info;
    info.piece = piece;
    info.fromRow = fr;
    info.fromColumn = fc;
    info.toRow = tr;
    info.toColumn = tc;
    info.captured = map.Get(tr, tc);
    info.flags = board.EvaluateMove(piece, {{fr, fc}, {tr, tc}}, &chased);
    for (int i = 0; i < chased.size(); ++i)
        info.chased[i] = map.Get(chased[i]);
    info.moveNumber = board.GetMoveCount() + 1;
    board.ClearMarks();
    board.AppendMove(info);
    BoardCell& to = board.Cell({tr, tc});
    to.piece = piece;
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
