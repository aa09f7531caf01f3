// Speed of the board's rules: perft from the start position (nodes per second at depth 4 and 5), the cost of
// the perpetual rules asked for the next move of a 300-ply game, and loading record files of a few sizes.
#include "BoardFixtures.h"
#include "game/board/Perft.h"
#include "game/board/RecordFile.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

void BM_PerftStart(benchmark::State& state)
{
    PieceMap start = StartPieceMap();
    std::uint64_t nodes = 0;
    for (auto _ : state) {
        nodes = Perft(start, true, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(nodes);
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["nodes_per_s"] =
        benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PerftStart)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(1);

// 300 plies of random legal moves from the start position (fixed seed); a game that ends early is followed by
// a new one on the same list, so that the list keeps growing while the squares stay those of a real game.
CQiPan RandomGame(int plies, unsigned seed)
{
    CQiPan board = StartBoard();
    std::mt19937 rng(seed);
    while (board.GetMoveCount() < plies) {
        rules::BoardMoveList moves;
        int n = rules::GenerateLegalMoves(board.Pieces(), board.GetMoveCount() % 2 == 0 ? kRed : kBlack, moves);
        if (n == 0) {
            std::vector<MoveRecord> kept = board.MoveList;
            board = StartBoard();
            if (kept.size() % 2)
                kept.pop_back();
            board.MoveList = kept;
            continue;
        }
        rules::BoardMove m = moves[std::uniform_int_distribution<int>(0, n - 1)(rng)];
        Play(board, m.from / kColumns, m.from % kColumns, m.to / kColumns, m.to % kColumns);
    }
    return board;
}

// A rook checking a bare king for 300 plies: the rule then walks its whole window before it refuses.
CQiPan CheckingGame()
{
    CQiPan board = PositionBoard({{15, 9, 3}, {9, 5, 0}, {31, 0, 4}});
    Play(board, 5, 0, 0, 0);
    Play(board, 0, 4, 1, 4);
    while (board.GetMoveCount() < 300) {
        bool down = board.GetMoveCount() % 4 == 2;
        Play(board, down ? 0 : 1, 0, down ? 1 : 0, 0);
        Play(board, down ? 1 : 0, 4, down ? 0 : 1, 4);
    }
    return board;
}

// A rook chasing an unprotected cannon along row 2 for 300 plies.
CQiPan ChasingGame()
{
    CQiPan board = PositionBoard({{15, 9, 3}, {9, 5, 0}, {31, 0, 4}, {21, 2, 2}});
    const int cannonColumns[4] = {2, 6, 7, 1};
    int rookColumn = 0;
    int step = 0;
    while (board.GetMoveCount() < 300) {
        int target = cannonColumns[step % 4];
        Play(board, 5, rookColumn, 5, target);
        rookColumn = target;
        Play(board, 2, target, 2, cannonColumns[(step + 1) % 4]);
        ++step;
    }
    return board;
}

void AskRules(benchmark::State& state, const CQiPan& board, int fr, int fc, int tr, int tc, bool check)
{
    const PieceId piece = board.Cell({fr, fc}).piece;
    const MoveSquares move{{fr, fc}, {tr, tc}};
    int answer = 0;
    for (auto _ : state) {
        answer = check ? board.IsPerpetualCheck(piece, move) : board.IsPerpetualChase(piece, move);
        benchmark::DoNotOptimize(answer);
    }
    state.counters["refused"] = answer;
    state.counters["plies"] = board.GetMoveCount();
}

// The first legal move of the side to move of a random game.
void AskRandom(benchmark::State& state, bool check)
{
    CQiPan board = RandomGame(300, 7);
    rules::BoardMoveList moves;
    int n = rules::GenerateLegalMoves(board.Pieces(), board.GetMoveCount() % 2 == 0 ? kRed : kBlack, moves);
    rules::BoardMove m = n ? moves[0] : rules::BoardMove{0, 0};
    AskRules(state, board, m.from / kColumns, m.from % kColumns, m.to / kColumns, m.to % kColumns, check);
}

void BM_PerpetualCheckRandomGame(benchmark::State& state)
{
    AskRandom(state, true);
}
void BM_PerpetualChaseRandomGame(benchmark::State& state)
{
    AskRandom(state, false);
}

void BM_PerpetualCheckRefused(benchmark::State& state)
{
    CQiPan board = CheckingGame(); // the rook stands on (0,0) or (1,0), the king on the other row
    int row = board.Cell({0, 0}).occupied ? 0 : 1;
    AskRules(state, board, row, 0, 1 - row, 0, true);
}

void BM_PerpetualChaseRefused(benchmark::State& state)
{
    CQiPan board = ChasingGame();
    Square rook = board.FindPiece(PieceId{9}), cannon = board.FindPiece(PieceId{21});
    AskRules(state, board, rook.row, rook.column, rook.row, cannon.column, false);
}

BENCHMARK(BM_PerpetualCheckRandomGame);
BENCHMARK(BM_PerpetualChaseRandomGame);
BENCHMARK(BM_PerpetualCheckRefused);
BENCHMARK(BM_PerpetualChaseRefused);

// Loading a record file of N moves from the page cache (open, read, decode and check every move). The moves are
// records of a real game; beyond what one game gives, the file ends in records the loader refuses (it keeps the
// game and reads the rest all the same), so that every size reads its whole file.
void BM_LoadRecordFile(benchmark::State& state)
{
    const auto moves = static_cast<std::size_t>(state.range(0));
    CQiPan game = RandomGame(300, 7);
    std::vector<MoveRecord> list(moves);
    for (std::size_t i = 0; i < moves; ++i)
        list[i] = i < game.MoveList.size() ? game.MoveList[i] : MoveRecord{};
    RecordHeader header{};
    std::copy_n(kRecordMagic, sizeof header.magic, header.magic);
    std::vector<unsigned char> bytes = EncodeRecordFile(header, RecordStayInfo{}, list);
    char path[] = "/tmp/qnbe-bench-record-XXXXXX";
    int fd = ::mkstemp(path);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        state.SkipWithError("cannot write the record file");
        return;
    }
    ::close(fd);
    for (auto _ : state) {
        LoadedRecord loaded;
        RecordLoadResult r = LoadRecordFile(path, loaded);
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(loaded.moves.data());
    }
    ::unlink(path);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_LoadRecordFile)->Arg(1)->Arg(300)->Arg(4096)->Arg(8192);

} // namespace
