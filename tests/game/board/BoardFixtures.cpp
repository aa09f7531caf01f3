#include "BoardFixtures.h"

CQiPan StartBoard()
{
    CQiPan board;
    board.InitLayouts();
    board.ResetBoard();
    board.ShowSidePieces(1);
    board.ShowSidePieces(0);
    board.ClearMoveList();
    return board;
}

CQiPan PositionBoard(std::initializer_list<std::array<int, 3>> pieces)
{
    CQiPan board = StartBoard();
    for (auto& c : board.Cells) {
        c.piece = -1;
        c.occupied = 0;
    }
    for (auto& p : pieces) {
        BoardCell& c = board.Cells[p[1] * kColumns + p[2]];
        c.piece = p[0];
        c.occupied = 1;
    }
    return board;
}

MoveRecord Play(CQiPan& board, int fr, int fc, int tr, int tc)
{
    PieceMap map = board.Pieces();
    board.Selection = {map.Get(fr, fc), fr, fc, 0, 1};
    Square chased[kSquareListSize];
    int count = 0;
    MoveInfo info;
    info.piece = map.Get(fr, fc);
    info.fromRow = fr;
    info.fromColumn = fc;
    info.toRow = tr;
    info.toColumn = tc;
    info.captured = map.Get(tr, tc);
    info.flags = board.EvaluateMove(tr, tc, &count, chased);
    for (int i = 0; i < count; ++i)
        info.chased[i] = map.Get(chased[i]);
    info.moveNumber = board.GetMoveCount() + 1;
    board.ClearMarks();
    board.AppendMove(info);
    BoardCell& to = board.Cells[tr * kColumns + tc];
    to.piece = info.piece;
    to.occupied = 1;
    BoardCell& from = board.Cells[fr * kColumns + fc];
    from.piece = -1;
    from.occupied = 0;
    from.mark = 2;
    return board.MoveList.back();
}

std::vector<int> CellValues(const CQiPan& board)
{
    std::vector<int> v;
    for (const auto& c : board.Cells)
        v.insert(v.end(), {c.piece, c.x, c.y, c.occupied, c.mark});
    return v;
}

std::string SquaresText(const Square* list, int count)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += (i ? " (" : "(") + std::to_string(list[i].row) + "," + std::to_string(list[i].column) + ")";
    return s;
}
