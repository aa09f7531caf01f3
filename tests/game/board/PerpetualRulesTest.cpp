#include "BoardFixtures.h"

#include "game/board/PerpetualRules.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

namespace {

// A rook checking a bare king from rows 0 and 1 while the king steps between (0,4) and (1,4).
struct CheckShuffle {
    CQiPan board = PositionBoard({{15, 9, 3}, {9, 5, 0}, {31, 0, 4}});
    Square rook{5, 0};

    // The rook's next checking square: the row the king stands on.
    Square Next() const { return {board.FindPiece(PieceId{31}).row, 0}; }
    int Ask() const
    {
        Square to = Next();
        return board.IsPerpetualCheck(PieceId{9}, {.from = {rook.row, rook.column}, .to = {to.row, to.column}});
    }
    void Check()
    {
        Square to = Next();
        Play(board, rook.row, rook.column, to.row, to.column);
        rook = to;
    }
    void KingSteps()
    {
        Square k = board.FindPiece(PieceId{31});
        Play(board, k.row, 4, 1 - k.row, 4);
    }
};

TEST(PerpetualRules, SeventhCheckBySameRookIsRefusedAtTwelveRecords)
{
    CheckShuffle game;
    for (int round = 0; round < 6; ++round) {
        EXPECT_EQ(game.Ask(), 0) << "check " << round + 1;
        game.Check();
        EXPECT_EQ(game.board.MoveList.back().flags & kMoveCheck, kMoveCheck);
        game.KingSteps();
    }
    ASSERT_EQ(game.board.GetMoveCount(), 12);
    EXPECT_EQ(game.Ask(), 1);
    // Played anyway (the opponent's client would not refuse its own record), every further check stays refused.
    game.Check();
    game.KingSteps();
    EXPECT_EQ(game.Ask(), 1);
    // A move that gives no check is never refused.
    EXPECT_EQ(game.board.IsPerpetualCheck(PieceId{9}, {.from = {game.rook.row, 0}, .to = {game.rook.row, 1}}), 0);
}

TEST(PerpetualRules, OneQuietMoveStartsTheCountAgain)
{
    CheckShuffle game;
    for (int round = 0; round < 3; ++round) {
        game.Check();
        game.KingSteps();
    }
    // The king stands on row 1, the rook on (0,0): a rook move to (2,0) gives no check.
    MoveRecord quiet = Play(game.board, 0, 0, 2, 0);
    EXPECT_EQ(quiet.flags & kMoveCheck, 0);
    game.rook = {2, 0};
    game.KingSteps();
    for (int round = 0; round < 6; ++round) {
        EXPECT_EQ(game.Ask(), 0) << "check " << round + 1 << " after the quiet move";
        game.Check();
        game.KingSteps();
    }
    EXPECT_EQ(game.Ask(), 1);
}

// Histories of the mover's own previous moves (oldest first): which piece moved and whether it checked. The
// opponent's moves in between never check. The current move is the rook 9 checking from (0,0).
std::vector<MoveRecord> History(const std::vector<int>& pieces, const std::vector<bool>& checks, bool leadingReply)
{
    std::vector<MoveRecord> list;
    if (leadingReply)
        list.push_back(MoveRecord{31, -1, 0, 0, 4, 1, 4, 0});
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        MoveRecord own{pieces[i], -1, 0, 0, 0, 0, 1, checks[i] ? kMoveCheck : 0};
        list.push_back(own);
        list.push_back(MoveRecord{31, -1, 0, 0, 4, 1, 4, 0});
    }
    return list;
}

TEST(PerpetualRules, ChecksByTwoOrThreePiecesNeedLongerRuns)
{
    std::vector<int> six(6, 9), twelve(12, 9), eighteen(18, 9);
    auto with = [](std::vector<int> v, std::initializer_list<std::pair<int, int>> changes) {
        for (auto [index, piece] : changes)
            v[v.size() - 1 - index] = piece; // index 0 is R1, the mover's latest move
        return v;
    };
    struct Case {
        const char* what;
        std::vector<int> pieces;
        std::vector<bool> checks;
        bool leadingReply;
        int refused;
    } cases[] = {
        {"six checks by the rook", six, std::vector<bool>(6, true), false, 1},
        {"eleven records", std::vector<int>(5, 9), std::vector<bool>(5, true), true, 0},
        {"R3 without check", six, {true, true, true, false, true, true}, false, 0},
        {"a second piece before 24 records", with(six, {{2, 10}}), std::vector<bool>(6, true), false, 0},
        {"all six by another piece", std::vector<int>(6, 10), std::vector<bool>(6, true), false, 0},
        {"two pieces, twelve checks", with(twelve, {{2, 10}, {7, 10}}), std::vector<bool>(12, true), false, 1},
        {"all twelve by another piece", std::vector<int>(12, 10), std::vector<bool>(12, true), false, 1},
        {"two pieces, R12 without check",
         with(twelve, {{2, 10}}),
         {false, true, true, true, true, true, true, true, true, true, true, true},
         false,
         0},
        {"three pieces before 36 records", with(twelve, {{2, 10}, {5, 5}}), std::vector<bool>(12, true), false, 0},
        {"three pieces, eighteen checks", with(eighteen, {{2, 10}, {5, 5}, {16, 5}}), std::vector<bool>(18, true),
         false, 1},
        {"four pieces", with(eighteen, {{2, 10}, {5, 5}, {16, 6}}), std::vector<bool>(18, true), false, 0},
        {"three pieces, R18 without check",
         with(eighteen, {{2, 10}, {5, 5}}),
         {false, true, true, true, true, true, true, true, true, true, true, true, true, true, true, true, true, true},
         false,
         0},
    };
    for (const auto& c : cases) {
        CQiPan board = PositionBoard({{15, 9, 3}, {9, 5, 0}, {10, 9, 8}, {5, 7, 1}, {6, 7, 7}, {31, 0, 4}});
        board.MoveList = History(c.pieces, c.checks, c.leadingReply);
        EXPECT_EQ(board.IsPerpetualCheck(PieceId{9}, {.from = {5, 0}, .to = {0, 0}}), c.refused) << c.what << " (" << board.GetMoveCount() << ")";
    }
}

// A rook on row 5 chasing an unprotected Black cannon that flees along row 2; no position repeats.
struct ChaseGame {
    CQiPan board = PositionBoard({{15, 9, 3}, {9, 5, 0}, {31, 0, 4}, {21, 2, 2}});

    ChaseGame()
    {
        const int cannon[4] = {2, 6, 7, 1};
        int rook = 0;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(board.IsPerpetualChase(PieceId{9}, {.from = {5, rook}, .to = {5, cannon[i]}}), 0);
            MoveRecord r = Play(board, 5, rook, 5, cannon[i]);
            EXPECT_EQ(r.chased[0], 21);
            EXPECT_EQ(r.chased[1], -1);
            rook = cannon[i];
            Play(board, 2, cannon[i], 2, cannon[i + 1]);
        }
    }
};

TEST(PerpetualRules, FourthChaseOfTheSameFleeingPieceIsRefused)
{
    ChaseGame game;
    ASSERT_EQ(game.board.GetMoveCount(), 6);
    EXPECT_EQ(game.board.IsPerpetualChase(PieceId{9}, {.from = {5, 7}, .to = {5, 1}}), 1); // along the cannon's new column
    EXPECT_EQ(game.board.IsPerpetualChase(PieceId{9}, {.from = {5, 7}, .to = {2, 7}}), 1); // along row 2
    EXPECT_EQ(game.board.IsPerpetualChase(PieceId{9}, {.from = {5, 7}, .to = {4, 7}}), 0); // no attack on the cannon
    EXPECT_EQ(game.board.IsPerpetualCheck(PieceId{9}, {.from = {5, 7}, .to = {5, 1}}), 0);
    // Five records are never enough.
    game.board.MoveList.erase(game.board.MoveList.begin());
    EXPECT_EQ(game.board.IsPerpetualChase(PieceId{9}, {.from = {5, 7}, .to = {5, 1}}), 0);
}

TEST(PerpetualRules, ChaseNeedsTheSamePiecesAndAChasedKnightToRookOrCannon)
{
    struct Case {
        const char* what;
        int record;                // index in the six records, -1 none
        int piece;                 // new piece of that record, -1 unchanged
        std::array<int, 4> chased; // new chased slots of that record, {} unchanged
        int refused;
    } cases[] = {
        {"as played", -1, -1, {}, 1},
        {"another own piece in between", 2, 10, {}, 0},
        {"another fleeing piece", 3, 22, {}, 0},
        {"the chased piece missing from a record", 2, -1, {-1, -1, -1, -1}, 0},
        {"an empty slot before the chased piece", 4, -1, {-1, 21, -1, -1}, 0},
        {"the chased piece after another one", 0, -1, {25, 21, -1, -1}, 1},
    };
    for (const auto& c : cases) {
        ChaseGame game;
        if (c.record >= 0) {
            MoveRecord& r = game.board.MoveList[c.record];
            if (c.piece >= 0)
                r.piece = c.piece;
            if (c.chased != std::array<int, 4>{})
                for (int i = 0; i < 4; ++i)
                    r.chased[i] = c.chased[i];
        }
        EXPECT_EQ(game.board.IsPerpetualChase(PieceId{9}, {.from = {5, 7}, .to = {5, 1}}), c.refused) << c.what;
    }
    // A pawn or the king may be chased for ever: the same pattern with them as the fleeing piece is allowed.
    for (int q : {16, 20, 31}) {
        ChaseGame game;
        for (int i : {1, 3, 5})
            game.board.MoveList[i].piece = q;
        for (int i : {0, 2, 4})
            game.board.MoveList[i].chased[0] = q;
        Square cannon = game.board.FindPiece(PieceId{21});
        game.board.Cell(cannon).piece = PieceOf(q); // q stands where the cannon fled
        EXPECT_EQ(game.board.IsPerpetualChase(PieceId{9}, {.from = {5, 7}, .to = {5, 1}}), 0) << q;
    }
}

TEST(PerpetualRules, ProtectionCountsCannonScreensAndOnlyThem)
{
    struct Case {
        const char* what;
        std::initializer_list<std::array<int, 3>> extra;
        std::vector<Square> unprotected;
    } cases[] = {
        {"no screen: the rook covers the cannon", {}, {{0, 4}, {2, 0}}},
        {"one screen: the cannon covers the rook", {{2, 2, 4}}, {{0, 4}, {2, 8}}},
        {"two screens: neither", {{2, 2, 4}, {0, 2, 3}}, {{0, 4}, {2, 0}, {2, 8}}},
    };
    for (const auto& c : cases) {
        CQiPan board = PositionBoard({{15, 9, 3}, {31, 0, 4}, {25, 2, 0}, {21, 2, 8}});
        for (auto& p : c.extra)
            board.Cell({p[1], p[2]}) = {PieceOf(p[0]), 1, 0};
        SideList list;
        board.FindUnprotectedPieces(kBlack, list);
        EXPECT_EQ(SquaresText(list),
                  SquaresText(c.unprotected.data(), static_cast<int>(c.unprotected.size())))
            << c.what;
    }
}

TEST(PerpetualRules, FiveOrMoreChasedPiecesCountAsNone)
{
    // A Red knight on (4,4) and Black pieces that protect nothing on its squares.
    CQiPan board = PositionBoard({{15, 9, 3}, {31, 0, 4}, {7, 4, 4}, {29, 3, 2}, {30, 2, 3}, {27, 2, 5}, {28, 3, 6}});
    SquareList list;
    EXPECT_EQ(board.GetChasedPieces(PieceId{7}, {4, 4}, list), 4);
    EXPECT_EQ(SquaresText(list), "(3,2) (2,3) (2,5) (3,6)");
    board.Cell({5, 6}) = {PieceOf(16), 1, 0}; // a fifth
    EXPECT_EQ(board.GetChasedPieces(PieceId{7}, {4, 4}, list), 0);
    EXPECT_TRUE(list.empty());
    // The chased squares of EvaluateMove follow the same cut.
    board.Cell({4, 4}) = BoardCell{};
    board.Cell({6, 5}) = {PieceOf(7), 1, 0};
    ChasedList chased;
    chased.push_back({0, 0});
    EXPECT_EQ(board.EvaluateMove(PieceId{7}, {{6, 5}, {4, 4}}, &chased), 0);
    EXPECT_TRUE(chased.empty());
    // FilterChased drops empty squares and protected pieces and refuses bad input.
    auto some = [] {
        SquareList l;
        for (Square s : {Square{3, 2}, Square{4, 4}, Square{0, 4}, Square{5, 6}})
            l.push_back(s);
        return l;
    };
    SquareList kept = some();
    EXPECT_EQ(board.FilterChased(PieceId{7}, {6, 5}, kept), 3);
    EXPECT_EQ(SquaresText(kept), "(3,2) (0,4) (5,6)");
    kept = some();
    EXPECT_EQ(board.FilterChased(PieceId{7}, {-1, 5}, kept), 0);
    kept.clear();
    EXPECT_EQ(board.FilterChased(PieceId{7}, {6, 5}, kept), 0);
}

TEST(PerpetualRules, RefusalTexts)
{
    EXPECT_EQ(PerpetualCaption(), Gbk(u8"中国象棋"));
    EXPECT_EQ(PerpetualChaseText(), Gbk(u8"连抓棋子违例。"));
    EXPECT_EQ(PerpetualCheckText(), Gbk(u8"连将违例。"));
    EXPECT_EQ(PerpetualCheckText(), "\xc1\xac\xbd\xab\xce\xa5\xc0\xfd\xa1\xa3");
    EXPECT_EQ(PerpetualChaseText(), "\xc1\xac\xd7\xa5\xc6\xe5\xd7\xd3\xce\xa5\xc0\xfd\xa1\xa3");
    EXPECT_EQ(PerpetualCaption(), "\xd6\xd0\xb9\xfa\xcf\xf3\xc6\xe5");
}

} // namespace
