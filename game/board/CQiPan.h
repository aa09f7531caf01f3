// CQiPan is the board of the game: the 90 squares with the pieces on them, the piece the user has selected, the
// moves made on this board (MoveList), the record loaded for review (LoadedHeader, LoadedMoves, ReplayPos), a
// try-play line (TryMoves), the current game's record header, and the state its drawing needs (layouts, animation,
// images). It is not a window: its owners (the table view and the research dialog) embed it by value, drive it,
// and read and write the selection, the animation state, the squares, the lists and the replay position directly.
//
// The board keeps no side to move: Red is to move after an even number of moves. The rules (legal moves, capture
// and check flags, the perpetual rules) look only at squares whose occupied field is 1 and never change the
// squares they judge. The model draws nothing; the drawing library paints from these members.
#pragma once

#include "game/board/BoardTypes.h"
#include "game/board/MoveRecord.h"
#include "game/board/MoveRules.h"
#include "game/board/RecordFile.h"
#include "game/board/RecordHeader.h"

#include <cstdint>
#include <string>
#include <vector>

// The measures of one of the two board layouts (large 0, small 1) and whether Red is drawn at the bottom.
struct BoardLayout {
    std::int32_t boardWidth = 0;
    std::int32_t boardHeight = 0;
    std::int32_t pitch = 0;    // distance of neighbouring square centres
    std::int32_t column0X = 0; // x of the centre of column 0
    std::int32_t row0Y = 0;    // y of the centre of row 0
    std::int32_t row5Y = 0;    // y of the centre of row 5 (the river is wider than the pitch)
    std::int32_t pieceWidth = 0;
    std::int32_t pieceHeight = 0;
    std::int32_t redAtBottom = 1; // 1 when Red, the local player's side, is drawn at the bottom
};

struct BoardRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// The selected piece, its square, the owner's blink timer and the blink phase (1 while the piece is drawn).
struct BoardSelection {
    std::int32_t piece = 0;
    std::int32_t row = 0;
    std::int32_t column = 0;
    std::int32_t blinkTimer = 0;
    std::int32_t blinkPhase = 0;
};

// A moving piece between two squares, in frames; flags 4 marks a take-back, whose chair is handed over.
struct BoardAnimation {
    std::int32_t piece = 0;
    std::int32_t fromRow = 0;
    std::int32_t fromColumn = 0;
    std::int32_t toRow = 0;
    std::int32_t toColumn = 0;
    std::int32_t timerId = 0;
    std::int32_t frameCount = 0;
    std::int32_t frame = 0;
    std::int32_t flags = 0;
    std::int32_t chair = 0;
    BoardRect frames[256] = {}; // at most 6 used
};

// Opaque handles of images that the skin library or the drawing library own.
using BoardImageHandle = const void*;

class CQiPan
{
public:
    CQiPan();
    virtual ~CQiPan() = default;

    // The PieceType of an id, -1 for an id outside 0-31.
    static int GetPieceType(int piece) { return ::GetPieceType(piece); }
    // Non-zero for Red's ids (below 16).
    static int IsRedPiece(int piece) { return ::IsRedPiece(piece); }
    // Non-zero when the piece belongs to the side drawn at the bottom (the local player's).
    int IsOwnPiece(int piece) const;

    // Fills both layouts with their measures; the red-at-bottom flags are 1 when the user sits in chair 0.
    void InitLayouts(int userChair = 0);
    void SetLayout(int index) { LayoutIndex = index == 1 ? 1 : 0; }
    // Sets the red-at-bottom flag of both layouts (takes effect at the next PlacePieces).
    void SetRedAtBottom(int redAtBottom);

    // Zeroes the selection, then PlacePieces.
    void ResetBoard();
    // Empties every square, computes the square centres for the current layout and orientation, and puts the 32
    // pieces on their start squares, hidden (occupied 0).
    void PlacePieces();
    // Shows the 16 pieces of that colour on their start squares (1 Red, 0 Black).
    void ShowSidePieces(int colour);
    void HideAllPieces();

    // The first square in index order holding the piece with occupied 1; (-1, -1) when there is none.
    Square FindPiece(int piece) const;
    // The occupied squares of that colour's pieces in index order; out has room for 90. Returns how many.
    int FindPiecesOfSide(int colour, Square* out) const;

    // Records the move at the end of MoveList (with its notation) and marks its destination; the squares' pieces
    // are not changed. The move number is not kept.
    void AppendMove(const MoveInfo& move);
    void ClearMoveList() { MoveList.clear(); }
    int GetMoveCount() const { return static_cast<int>(MoveList.size()); }
    void ClearMarks();
    // ClearMarks, then marks the last move of MoveList (origin 2, destination 1).
    void ShowLastMoveMarks();
    // The marked squares (destination mark 1, origin mark 2); returns how many squares are marked.
    int FindLastMoveMarks(Square& destination, Square& origin) const;
    // Puts a move back on the squares: the piece on its origin, the captured piece (or nothing) on the destination,
    // marks cleared. MoveList is not changed. Non-zero when the record was a move on the board. The animated form
    // (takeBackAtOnce 0) belongs to the drawing; the model completes it at once.
    int UndoMoveOnBoard(int takeBackAtOnce, const MoveRecord& move, int chair);
    // Applies a recorded move to the squares and appends it to MoveList: marks cleared, origin emptied with mark 2,
    // destination gets the piece with mark 1. Non-zero when the record was a move on the board.
    int ReplayMoveRecord(const MoveRecord& move);

    // The move rules (see MoveRules.h) on the squares of this board.
    int GetCandidateMoves(int piece, int row, int column, Square* out) const;
    int FilterBlockedMoves(int piece, int row, int column, int count, Square* list, int dropOwn) const;
    int FilterSelfCheck(int piece, int row, int column, int count, Square* list) const;
    // The legal destinations of the selected piece; out has room for 20.
    int GetLegalMoves(Square* out) const;
    static int IsTargetInList(int row, int column, int count, const Square* list);
    int CountBetweenInRow(int row, int columnA, int columnB) const;
    int CountBetweenInColumn(int column, int rowA, int rowB) const;
    int AttacksKing(int piece, int row, int column) const;
    // The flags (1 capture, 2 check) of the selected piece's move to the destination, and the squares of the
    // pieces it would chase there (chasedCount 0 when none or more than 4; chased has room for 4). The board is
    // not changed; the caller clears the previous marks itself.
    int EvaluateMove(int toRow, int toColumn, int* chasedCount, Square* chased) const;
    int EvaluateMoveFlags(int toRow, int toColumn) const;

    // The perpetual rules (see PerpetualRules.h) against MoveList.
    int IsPerpetualCheck(int piece, int newRow, int newColumn, int oldRow, int oldColumn) const;
    int IsPerpetualChase(int piece, int newRow, int newColumn, int oldRow, int oldColumn) const;
    // The squares (1-4) of the unprotected pieces the piece attacks from the square; out has room for 20.
    int GetChasedPieces(int piece, int row, int column, Square* out) const;
    int FindUnprotectedPieces(int colour, Square* out) const;
    int CanReach(int targetRow, int targetColumn, int piece, int row, int column, int dropOwn) const;
    int FilterChased(int piece, int row, int column, int count, Square* list) const;

    // Refills the current header for a game starting now from the game-start record's bytes (572).
    void InitRecordHeader(const void* gameStartInfo, std::size_t size);
    // Copies the loaded header's words into the game-start record's bytes (the start of a review).
    void HeaderToStartInfo(void* gameStartInfo, std::size_t size) const;
    // Loads a record file into LoadedHeader and LoadedMoves (both emptied first). Non-zero when it was loaded;
    // `result` tells why not, or that it was damaged and only its first moves were kept; `stay` gets the file's
    // records of the stay.
    int ReadRecordFile(const std::string& path, RecordLoadResult* result = nullptr, RecordStayInfo* stay = nullptr);
    // What a save writes: in review mode the loaded record whole, otherwise the current game.
    const RecordHeader& HeaderToSave(bool reviewMode) const { return reviewMode ? LoadedHeader : Header; }
    const std::vector<MoveRecord>& MovesToSave(bool reviewMode) const { return reviewMode ? LoadedMoves : MoveList; }

    // The pieces as the rules see them: the piece of every occupied square, -1 elsewhere.
    PieceMap Pieces() const;

    // Data members, in the order of the board's data model.
    BoardLayout Layouts[2];
    std::int32_t LayoutIndex = 0;
    BoardSelection Selection;
    BoardAnimation Animation;
    BoardImageHandle PieceSheets[2] = {}; // large, small
    BoardImageHandle BoardImages[2] = {}; // large, small
    void* OwnerWindow = nullptr;
    std::int32_t LeftAligned = 0;
    BoardCell Cells[kSquares];
    std::vector<MoveRecord> MoveList;
    RecordHeader Header;
    RecordHeader LoadedHeader;
    std::vector<MoveRecord> LoadedMoves;
    std::int32_t ReplayPos = -1;
    std::vector<MoveRecord> TryMoves;
    BoardImageHandle MarkImages[4] = {}; // destination large/small, origin large/small

private:
    BoardCell& Cell(int row, int column) { return Cells[row * kColumns + column]; }
    const BoardCell& Cell(int row, int column) const { return Cells[row * kColumns + column]; }
    void PlaceCentre(int row, int column);
};
