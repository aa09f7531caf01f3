#include "game/board/CQiPan.h"

#include <algorithm>

#include "game/board/MoveNotation.h"
#include "game/board/PerpetualRules.h"

#include <cstring>

CQiPan::CQiPan()
{
    std::memset(&Header, 0, sizeof Header);
    std::memset(&LoadedHeader, 0, sizeof LoadedHeader);
}

int CQiPan::IsOwnPiece(int piece) const
{
    if (!IsValidPiece(piece))
        return 0;  // no piece belongs to either side
    int red = piece < 16 ? 1 : 0;
    return red == (Layouts[LayoutIndex].redAtBottom ? 1 : 0);
}

void CQiPan::InitLayouts(int userChair)
{
    //                 width height pitch x0  y0   y5  pw  ph
    Layouts[0] = {575, 638, 62, 42, 41, 354, 55, 55, 1};
    Layouts[1] = {422, 471, 43, 40, 42, 260, 41, 41, 1};
    SetRedAtBottom(userChair == 0 ? 1 : 0);
}

void CQiPan::SetRedAtBottom(int redAtBottom)
{
    Layouts[0].redAtBottom = Layouts[1].redAtBottom = redAtBottom ? 1 : 0;
}

void CQiPan::PlaceCentre(int row, int column)
{
    const BoardLayout& l = Layouts[LayoutIndex];
    BoardCell& c = Cell(row, column);
    if (l.redAtBottom) {
        c.x = column * l.pitch + l.column0X;
        c.y = row <= 4 ? row * l.pitch + l.row0Y : (row - 5) * l.pitch + l.row5Y;
    } else {
        c.x = (8 - column) * l.pitch + l.column0X;
        c.y = row >= 5 ? (9 - row) * l.pitch + l.row0Y : (4 - row) * l.pitch + l.row5Y;
    }
}

void CQiPan::ResetBoard()
{
    Selection = BoardSelection{};
    PlacePieces();
}

void CQiPan::PlacePieces()
{
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            BoardCell& cell = Cell(r, c);
            cell.piece = -1;
            cell.occupied = 0;
            cell.mark = 0;
            PlaceCentre(r, c);
        }
    }
    for (int piece = 0; piece < 32; ++piece) {
        Square s = StartSquare(piece);
        Cell(s.row, s.column).piece = piece;
    }
}

void CQiPan::ShowSidePieces(int colour)
{
    int first = colour ? 0 : 16;
    for (int piece = first; piece < first + 16; ++piece) {
        Square s = StartSquare(piece);
        Cell(s.row, s.column).occupied = 1;
    }
}

void CQiPan::HideAllPieces()
{
    for (auto& c : Cells)
        c.occupied = 0;
}

PieceMap CQiPan::Pieces() const
{
    PieceMap map;
    for (int i = 0; i < kSquares; ++i)
        if (Cells[i].occupied == 1 && IsValidPiece(Cells[i].piece))
            map.at[i] = static_cast<std::int8_t>(Cells[i].piece);
    return map;
}

Square CQiPan::FindPiece(int piece) const
{
    return rules::FindPiece(Pieces(), piece);
}

int CQiPan::FindPiecesOfSide(int colour, Square* out) const
{
    return rules::FindPiecesOfSide(Pieces(), colour ? kRed : kBlack, out);
}

void CQiPan::AppendMove(const MoveInfo& move)
{
    MoveList.push_back(MakeMoveRecord(move));
    if (IsOnBoard(move.toRow, move.toColumn))
        Cell(move.toRow, move.toColumn).mark = 1;
}

void CQiPan::ClearMarks()
{
    for (auto& c : Cells)
        c.mark = 0;
}

void CQiPan::ShowLastMoveMarks()
{
    ClearMarks();
    if (MoveList.empty())
        return;
    const MoveRecord& last = MoveList.back();
    if (IsOnBoard(last.fromRow, last.fromColumn))
        Cell(last.fromRow, last.fromColumn).mark = 2;
    if (IsOnBoard(last.toRow, last.toColumn))
        Cell(last.toRow, last.toColumn).mark = 1;
}

int CQiPan::FindLastMoveMarks(Square& destination, Square& origin) const
{
    destination = origin = Square{};
    int n = 0;
    for (int i = 0; i < kSquares; ++i) {
        if (Cells[i].mark == 1)
            destination = {i / kColumns, i % kColumns};
        else if (Cells[i].mark == 2)
            origin = {i / kColumns, i % kColumns};
        else
            continue;
        ++n;
    }
    return n;
}

int CQiPan::UndoMoveOnBoard(int takeBackAtOnce, const MoveRecord& move, int chair)
{
    (void)takeBackAtOnce;
    (void)chair;
    if (!IsValidPiece(move.piece) || !IsOnBoard(move.fromRow, move.fromColumn) ||
        !IsOnBoard(move.toRow, move.toColumn) || (move.captured != -1 && !IsValidPiece(move.captured)))
        return 0;
    ClearMarks();
    BoardCell& from = Cell(move.fromRow, move.fromColumn);
    from.piece = move.piece;
    from.occupied = 1;
    BoardCell& to = Cell(move.toRow, move.toColumn);
    to.piece = move.captured;
    to.occupied = move.captured >= 0 ? 1 : 0;
    return 1;
}

int CQiPan::ReplayMoveRecord(const MoveRecord& move)
{
    if (!IsValidPiece(move.piece) || !IsOnBoard(move.fromRow, move.fromColumn) || !IsOnBoard(move.toRow, move.toColumn))
        return 0;
    ClearMarks();
    MoveList.push_back(move);
    BoardCell& from = Cell(move.fromRow, move.fromColumn);
    from.occupied = 0;
    from.piece = -1;
    from.mark = 2;
    BoardCell& to = Cell(move.toRow, move.toColumn);
    to.occupied = 1;
    to.piece = move.piece;
    to.mark = 1;
    return 1;
}

int CQiPan::GetCandidateMoves(int piece, int row, int column, Square* out) const
{
    return rules::GetCandidateMoves(piece, row, column, out);
}

int CQiPan::FilterBlockedMoves(int piece, int row, int column, int count, Square* list, int dropOwn) const
{
    return rules::FilterBlockedMoves(Pieces(), piece, row, column, count, list, dropOwn);
}

int CQiPan::FilterSelfCheck(int piece, int row, int column, int count, Square* list) const
{
    return rules::FilterSelfCheck(Pieces(), piece, row, column, count, list);
}

int CQiPan::GetLegalMoves(Square* out) const
{
    return rules::GetLegalMoves(Pieces(), Selection.piece, Selection.row, Selection.column, out);
}

int CQiPan::IsTargetInList(int row, int column, int count, const Square* list)
{
    return rules::IsTargetInList(row, column, count, list);
}

int CQiPan::CountBetweenInRow(int row, int columnA, int columnB) const
{
    return rules::CountBetweenInRow(Pieces(), row, columnA, columnB);
}

int CQiPan::CountBetweenInColumn(int column, int rowA, int rowB) const
{
    return rules::CountBetweenInColumn(Pieces(), column, rowA, rowB);
}

int CQiPan::AttacksKing(int piece, int row, int column) const
{
    return rules::AttacksKing(Pieces(), piece, row, column);
}

int CQiPan::EvaluateMove(int toRow, int toColumn, int* chasedCount, Square* chased) const
{
    if (chasedCount)
        *chasedCount = 0;
    int piece = Selection.piece;
    if (!IsValidPiece(piece) || !IsOnBoard(Selection.row, Selection.column) || !IsOnBoard(toRow, toColumn))
        return 0;
    PieceMap tried = Pieces();
    int flags = tried.Get(toRow, toColumn) >= 0 ? kMoveCapture : 0;
    tried.Set(Selection.row, Selection.column, -1);
    tried.Set(toRow, toColumn, piece);
    if (rules::SideAttacksKing(tried, ColourOf(piece)))
        flags |= kMoveCheck;
    if (chasedCount && chased) {
        // The rules fill a whole square list before they count; the caller's list holds the (at most 4) chased.
        SquareList all{};
        int n = rules::GetChasedPieces(tried, piece, toRow, toColumn, all.data());
        n = n < 0 || n > 4 ? 0 : n;
        std::copy_n(all.begin(), n, chased);
        *chasedCount = n;
    }
    return flags;
}

int CQiPan::EvaluateMoveFlags(int toRow, int toColumn) const
{
    return EvaluateMove(toRow, toColumn, nullptr, nullptr);
}

int CQiPan::IsPerpetualCheck(int piece, int newRow, int newColumn, int oldRow, int oldColumn) const
{
    return rules::IsPerpetualCheck(Pieces(), MoveList, piece, newRow, newColumn, oldRow, oldColumn);
}

int CQiPan::IsPerpetualChase(int piece, int newRow, int newColumn, int oldRow, int oldColumn) const
{
    return rules::IsPerpetualChase(Pieces(), MoveList, piece, newRow, newColumn, oldRow, oldColumn);
}

int CQiPan::GetChasedPieces(int piece, int row, int column, Square* out) const
{
    return rules::GetChasedPieces(Pieces(), piece, row, column, out);
}

int CQiPan::FindUnprotectedPieces(int colour, Square* out) const
{
    return rules::FindUnprotectedPieces(Pieces(), colour ? kRed : kBlack, out);
}

int CQiPan::CanReach(int targetRow, int targetColumn, int piece, int row, int column, int dropOwn) const
{
    return rules::CanReach(Pieces(), targetRow, targetColumn, piece, row, column, dropOwn);
}

int CQiPan::FilterChased(int piece, int row, int column, int count, Square* list) const
{
    return rules::FilterChased(Pieces(), piece, row, column, count, list);
}

void CQiPan::InitRecordHeader(const void* gameStartInfo, std::size_t size)
{
    Header = MakeRecordHeader(gameStartInfo, size, GetLocalTimeNow());
}

void CQiPan::HeaderToStartInfo(void* gameStartInfo, std::size_t size) const
{
    HeaderToStartInfoBytes(LoadedHeader, gameStartInfo, size);
}

int CQiPan::ReadRecordFile(const std::string& path, RecordLoadResult* result, RecordStayInfo* stay)
{
    std::memset(&LoadedHeader, 0, sizeof LoadedHeader);
    LoadedMoves.clear();
    LoadedRecord rec;
    RecordLoadResult r = LoadRecordFile(path, rec);
    if (result)
        *result = r;
    if (r.error != RecordError::None && r.error != RecordError::Damaged)
        return 0;
    LoadedHeader = rec.header;
    LoadedMoves = std::move(rec.moves);
    if (stay)
        *stay = rec.stay;
    return 1;
}
