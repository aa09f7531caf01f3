// The board's move generator against Debian's fairy-stockfish, a xiangqi engine written independently: the legal
// moves of positions from random legal games must agree move for move.
#include "game/board/BoardFen.h"
#include "game/board/MoveRules.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The engine as a child process on two pipes; every read waits at most until the deadline.
class Engine
{
public:
    explicit Engine(const std::string& path)
    {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, out[1], 2);
        char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
        if (::posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        toEngine_ = in[1];
        fromEngine_ = out[0];
    }
    ~Engine()
    {
        if (pid_ > 0) {
            Send("quit");
            for (int i = 0; i < 100; ++i) {
                if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                    pid_ = -1;
                    break;
                }
                ::usleep(20000);
            }
            if (pid_ > 0) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
            }
        }
        if (toEngine_ >= 0)
            ::close(toEngine_);
        if (fromEngine_ >= 0)
            ::close(fromEngine_);
    }
    bool Running() const { return pid_ > 0; }

    bool Send(const std::string& line)
    {
        std::string s = line + "\n";
        return ::write(toEngine_, s.data(), s.size()) == static_cast<ssize_t>(s.size());
    }

    // The next line, or false when the deadline passes or the engine is gone.
    bool ReadLine(std::string& line, Clock::time_point deadline)
    {
        for (;;) {
            std::size_t nl = buffer_.find('\n');
            if (nl != std::string::npos) {
                line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return true;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return false;
            pollfd p{fromEngine_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0)
                return false;
            char chunk[4096];
            ssize_t n = ::read(fromEngine_, chunk, sizeof chunk);
            if (n <= 0)
                return false;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    // Reads lines until one starts with `prefix`; collects the lines before it.
    bool WaitFor(const std::string& prefix, Clock::time_point deadline, std::vector<std::string>* before = nullptr,
                 std::string* found = nullptr)
    {
        std::string line;
        while (ReadLine(line, deadline)) {
            if (line.rfind(prefix, 0) == 0) {
                if (found)
                    *found = line;
                return true;
            }
            if (before)
                before->push_back(line);
        }
        return false;
    }

private:
    pid_t pid_ = -1;
    int toEngine_ = -1;
    int fromEngine_ = -1;
    std::string buffer_;
};

std::string FindEngine()
{
    for (const char* p : {"/usr/games/fairy-stockfish", "/usr/bin/fairy-stockfish"})
        if (::access(p, X_OK) == 0)
            return p;
    return {};
}

// A move in the engine's coordinates: files a-i from Red's left, ranks 1-10 from Red's back rank.
std::string EngineMove(int from, int to)
{
    auto sq = [](int s) { return std::string(1, static_cast<char>('a' + s % 9)) + std::to_string(10 - s / 9); };
    return sq(from) + sq(to);
}

// Positions of random legal games from the start (fixed seeds), each game until it ends or 160 plies.
std::vector<std::pair<PieceMap, bool>> RandomPositions(std::size_t count)
{
    std::vector<std::pair<PieceMap, bool>> out;
    std::mt19937 rng(2026);
    while (out.size() < count) {
        PieceMap map = StartPieceMap();
        bool red = true;
        for (int ply = 0; ply < 160 && out.size() < count; ++ply) {
            rules::BoardMoveList moves;
            int n = rules::GenerateLegalMoves(map, red ? kRed : kBlack, moves);
            if (ply % 3 == 0 || n == 0 || rules::SideAttacksKing(map, red ? kBlack : kRed))
                out.push_back({map, red});
            if (n == 0)
                break;
            // Prefer checks and captures now and then, so that games reach checks and thin end games.
            int pick = std::uniform_int_distribution<int>(0, n - 1)(rng);
            unsigned style = rng() % 4;
            for (int i = 0; i < n && style < 2; ++i) {
                PieceMap next = map;
                next.Move({SquareAt(moves[i].from), SquareAt(moves[i].to)});
                bool wanted = style == 0 ? rules::SideAttacksKing(next, red ? kRed : kBlack) : map.at[moves[i].to] >= 0;
                if (wanted) {
                    pick = i;
                    break;
                }
            }
            map.Move({SquareAt(moves[pick].from), SquareAt(moves[pick].to)});
            red = !red;
        }
    }
    return out;
}

TEST(RulesPeer, LegalMovesAgreeWithFairyStockfish)
{
    ::signal(SIGPIPE, SIG_IGN);
    std::string path = FindEngine();
    ASSERT_FALSE(path.empty()) << "the xiangqi engine is missing: install the Debian package fairy-stockfish";
    Engine engine(path);
    ASSERT_TRUE(engine.Running()) << "cannot start " << path << " (Debian package fairy-stockfish)";
    const auto deadline = Clock::now() + std::chrono::seconds(90);

    ASSERT_TRUE(engine.Send("uci"));
    ASSERT_TRUE(engine.WaitFor("uciok", deadline)) << "no answer from " << path;
    ASSERT_TRUE(engine.Send("setoption name UCI_Variant value xiangqi"));

    auto positions = RandomPositions(300);
    int compared = 0, withCheck = 0, ended = 0;
    for (const auto& [map, red] : positions) {
        std::string fen = ToFen(map, red);
        ASSERT_TRUE(engine.Send("position fen " + fen + " - - 0 1"));
        ASSERT_TRUE(engine.Send("go perft 1"));
        std::vector<std::string> lines;
        std::string total;
        ASSERT_TRUE(engine.WaitFor("Nodes searched:", deadline, &lines, &total)) << "engine timed out on " << fen;

        std::set<std::string> theirs;
        for (const auto& l : lines) {
            std::size_t colon = l.find(": ");
            if (colon != std::string::npos && colon >= 4 && colon <= 6)
                theirs.insert(l.substr(0, colon));
        }
        rules::BoardMoveList moves;
        int n = rules::GenerateLegalMoves(map, red ? kRed : kBlack, moves);
        std::set<std::string> ours;
        for (int i = 0; i < n; ++i)
            ours.insert(EngineMove(moves[i].from, moves[i].to));
        EXPECT_EQ(total, "Nodes searched: " + std::to_string(n)) << fen;
        EXPECT_EQ(ours, theirs) << fen;
        ++compared;
        withCheck += rules::SideAttacksKing(map, red ? kBlack : kRed);
        ended += n == 0;
    }
    EXPECT_GE(compared, 200);
    EXPECT_GT(withCheck, 30); // the sample holds positions in check, where most moves are refused
    RecordProperty("positions", compared);
    RecordProperty("in_check", withCheck);
    RecordProperty("without_moves", ended);
}

} // namespace
