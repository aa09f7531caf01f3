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
    board.InitLayouts();
    board.ResetBoard();
    board.ShowSidePieces(1);
    board.ShowSidePieces(0);
    for (const MoveRecord& m : rec.moves) {
        if (std::memchr(m.text, 0, sizeof m.text) == nullptr)
            std::abort();
        const BoardCell& from = board.Cells[m.fromRow * kColumns + m.fromColumn];
        const BoardCell& to = board.Cells[m.toRow * kColumns + m.toColumn];
        if (from.piece != m.piece || from.occupied != 1 || (to.occupied == 1 ? to.piece : -1) != m.captured)
            std::abort();
        char text[kMoveTextSize];
        FormatMoveText(m.piece, m.fromRow, m.fromColumn, m.toRow, m.toColumn, text);
        board.Selection = {m.piece, m.fromRow, m.fromColumn, 0, 1};
        Square list[kSquareListSize];
        int chased = 0;
        board.EvaluateMove(m.toRow, m.toColumn, &chased, list);
        board.IsPerpetualCheck(m.piece, m.toRow, m.toColumn, m.fromRow, m.fromColumn);
        board.IsPerpetualChase(m.piece, m.toRow, m.toColumn, m.fromRow, m.fromColumn);
        if (!board.ReplayMoveRecord(m))
            std::abort();
    }
    return 0;
}
