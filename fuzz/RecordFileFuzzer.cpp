// Feeds arbitrary bytes to the record-file loader and checks what it keeps: texts end within their fields and
// every kept move replays on the board (the record's piece on its origin, the capture on its destination).
#include "game/board/CQiPan.h"
#include "game/board/MoveNotation.h"
#include "game/board/RecordFile.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    LoadedRecord rec;
    RecordLoadResult r = DecodeRecordFile(data, size, rec);
    if (r.error != RecordError::None && r.error != RecordError::Damaged) {
        if (!rec.moves.empty())
            std::abort();
        return 0;
    }
    if (std::memchr(rec.stay.players[0].userName, 0, sizeof rec.stay.players[0].userName) == nullptr ||
        std::memchr(rec.stay.launch.windowTitle, 0, sizeof rec.stay.launch.windowTitle) == nullptr)
        std::abort();
    CQiPan board;
    board.ResetBoard();
    board.ShowSidePieces(kRed);
    board.ShowSidePieces(kBlack);
    for (const MoveRecord& m : rec.moves) {
        if (std::memchr(m.text, 0, sizeof m.text) == nullptr)
            std::abort();
        const BoardCell& from = board.Cells[m.fromRow * kColumns + m.fromColumn];
        const BoardCell& to = board.Cells[m.toRow * kColumns + m.toColumn];
        if (from.piece != m.piece || from.occupied != 1 || (to.occupied == 1 ? to.piece : -1) != m.captured)
            std::abort();
        char text[kMoveTextSize];
        const PieceId piece = PieceOf(m.piece);
        const MoveSquares move{{m.fromRow, m.fromColumn}, {m.toRow, m.toColumn}};
        FormatMoveText(m.piece, move, text);
        ChasedList chased;
        board.EvaluateMove(piece, move, &chased);
        board.IsPerpetualCheck(piece, move);
        board.IsPerpetualChase(piece, move);
        if (!board.ReplayMoveRecord(m))
            std::abort();
    }
    return 0;
}
