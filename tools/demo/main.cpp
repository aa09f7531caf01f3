// qnbe-demo: walks the client's main road in the terminal against a game server on this machine (the test
// server tests/peer/gameserver.py with its request catalogue): the launch line, connect, version check, entering
// the table (the game state and the server's moves), a few legal moves sent to the server, the notifications it
// pushed, the latency report, and the game saved as a record file and read back through the validating loader.
//
//   qnbe-demo <port> [127.0.0.1] [--records <folder>]
//
// Exits 0 when every step worked, 1 with the reason on the first step that failed, 2 on bad arguments, 3 when the
// run took too long.
#include "tools/demo/DemoApp.h"

#include "framework/CGameConnection.h"
#include "game/CChessConnection.h"
#include "game/GameBodies.h"
#include "game/GameProtocolIds.h"
#include "game/GameRecords.h"
#include "game/board/CQiPan.h"
#include "game/board/MoveNotation.h"
#include "game/board/MoveRules.h"
#include "game/board/RecordFile.h"
#include "platform/Clock.h"
#include "platform/Resolver.h"
#include "platform/Text.h"
#include "platform/ThreadQueue.h"
#include "transport/NetMessage.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRequestWaitMs = 3000; // the longest any request waits for its reply
constexpr int kNoticeWaitMs = 2000;  // the longest the drain waits for an expected notification
constexpr int kRunLimitSec = 30;     // the whole run

// A step that failed, with its reason.
struct StepFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void Say(const std::string& text)
{
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

// Ends the process when the run takes longer than its limit (a step stuck past its own time-out).
class Watchdog
{
public:
    explicit Watchdog(int seconds)
        : m_thread([this, seconds] {
              std::unique_lock lock(m_mutex);
              if (!m_done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_stop; })) {
                  std::fprintf(stderr, "qnbe-demo: the run took longer than %d seconds\n", seconds);
                  _exit(3);
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_done.notify_one();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_stop = false;
    std::thread m_thread;
};

// The notation of a move for the terminal: the stored text without the blanks that pad Black's digits.
std::string MoveText(const MoveRecord& move)
{
    std::string text = GbkToUtf8(FieldText(move.text, sizeof move.text));
    std::erase(text, ' ');
    return text;
}

// The moves the demo tries to play after the server's opening, as (piece, destination); a move that is not
// legal at its turn gives way to the first legal move of the side to move.
struct WantedMove {
    PieceId piece;
    Square to;
};
constexpr WantedMove kWantedMoves[] = {
    {PieceId{8}, {7, 6}},  // Red knight from column 7
    {PieceId{26}, {0, 7}}, // Black rook from column 8
    {PieceId{10}, {9, 7}}, // Red rook from column 8
    {PieceId{19}, {4, 6}}, // Black pawn on column 6
};

// The board of the current game, from the start position and the server's moves.
void SetUpBoard(CQiPan& board, const DemoApp& app, std::span<const unsigned char> state, int redChair)
{
    board.SetOwnSeat(app.GetChairNo(), redChair);
    board.ResetBoard();
    board.ShowSidePieces(kRed);
    board.ShowSidePieces(kBlack);
    board.ClearMoveList();
    board.InitRecordHeader(state.data(), state.size());
}

// The move of this turn: the wanted one when it is legal, else the first legal move of the side to move.
MoveInfo ChooseMove(const CQiPan& board, const WantedMove& wanted, int moveNumber)
{
    const PieceMap map = board.Pieces();
    const Colour colour = board.GetMoveCount() % 2 == 0 ? kRed : kBlack;
    MoveInfo move;
    const Square from = rules::FindPiece(map, wanted.piece);
    SquareList list;
    if (from.row >= 0 && ColourOf(wanted.piece) == colour) {
        rules::GetLegalMoves(map, wanted.piece, from, list);
        if (rules::IsTargetInList(wanted.to, list)) {
            move.piece = wanted.piece;
            move.fromRow = from.row;
            move.fromColumn = from.column;
            move.toRow = wanted.to.row;
            move.toColumn = wanted.to.column;
        }
    }
    if (move.piece < 0) {
        rules::BoardMoveList all;
        if (rules::GenerateLegalMoves(map, colour, all) == 0)
            throw StepFailed("the side to move has no legal move");
        const rules::BoardMove first = all[0];
        move.piece = map.At(first.from);
        move.fromRow = first.from / kColumns;
        move.fromColumn = first.from % kColumns;
        move.toRow = first.to / kColumns;
        move.toColumn = first.to % kColumns;
    }
    move.captured = map.Get(move.toRow, move.toColumn);
    move.timeUsed = 1000 + 500 * moveNumber;
    move.moveNumber = moveNumber;
    return move;
}

// The capture and check flags and the chased pieces of the move, as the board's rules judge them.
void JudgeMove(const CQiPan& board, MoveInfo& move)
{
    ChasedList chased;
    move.flags = board.EvaluateMove(PieceOf(move.piece), {{move.fromRow, move.fromColumn}, {move.toRow, move.toColumn}},
                                    &chased);
    const PieceMap map = board.Pieces();
    for (int i = 0; i < 4; ++i)
        move.chased[i] = i < chased.size() ? map.Get(chased[i]) : kNoPiece;
}

void CheckVersion(CChessConnection& connection, const DemoApp& app)
{
    std::string text;
    int major = 0;
    int minor = 0;
    if (!connection.CheckVersion(text, &major, &minor))
        throw StepFailed("version check: " + GbkToUtf8(text));
    Say("version check: the client's " + std::to_string(app.GetOwnVersionMajor()) + "." +
        std::to_string(app.GetOwnVersionMinor()) + " is served");
}

void EnterGame(CChessConnection& connection, DemoApp& app, CQiPan& board)
{
    std::string text;
    if (!connection.EnterGame(text))
        throw StepFailed("enter game: " + GbkToUtf8(text));
    const std::span<unsigned char> state = app.GetGameStartInfo();
    GameStartInfo start{};
    std::memcpy(&start, state.data(), std::min(state.size(), sizeof start));
    Say("enter game: table " + std::to_string(app.GetTableNo()) + ", chair " + std::to_string(app.GetChairNo()) +
        (app.IsResumingGame() ? ", a game is running" : ", no game yet"));
    Say("  game start: game " + std::to_string(start.gameNumber) + ", red chair " + std::to_string(start.redChair) +
        ", " + std::to_string(start.totalMinutes) + " minutes, " + std::to_string(start.countdownSeconds) +
        " s per move, undo " + (start.undoAllowed ? "allowed" : "not allowed") + ", " +
        std::to_string(start.moveCount) + " moves made, seconds left " + std::to_string(start.secondsLeft[0]) +
        "/" + std::to_string(start.secondsLeft[1]));
    for (const auto& [userId, rank] : app.Ranks())
        Say("  rank: user " + std::to_string(userId) + " strength " + std::to_string(rank.strength));

    SetUpBoard(board, app, state, start.redChair);
    int number = 0;
    for (const MoveRecord& move : app.ServerMoves()) {
        ++number;
        if (!board.ReplayMoveRecord(move))
            throw StepFailed("enter game: the server's move " + std::to_string(number) + " is not on the board");
        Say("  server move " + std::to_string(number) + ": " + MoveText(move) + " (" +
            std::to_string(move.timeUsed) + " ms)");
    }
}

// Plays the wanted moves for the side to move, each sent to the server; returns how many went out.
int PlayMoves(CChessConnection& connection, CQiPan& board)
{
    Say("playing both sides from this seat (the test server takes every move):");
    int sent = 0;
    for (const WantedMove& wanted : kWantedMoves) {
        const int number = board.GetMoveCount() + 1;
        MoveInfo move = ChooseMove(board, wanted, number);
        JudgeMove(board, move);
        const MoveRecord record = MakeMoveRecord(move);
        int lost = 0;
        const int taken = connection.SendMove(move, &lost);
        Say("  move " + std::to_string(number) + ": " + MoveText(record) +
            (move.flags & kMoveCapture ? " (capture)" : "") + (move.flags & kMoveCheck ? " (check)" : "") + " -> " +
            (taken ? "taken by the server" : lost ? "no reply, the link is lost" : "refused by the server"));
        if (!taken)
            throw StepFailed("move " + std::to_string(number) + " was not taken");
        if (!board.ReplayMoveRecord(record))
            throw StepFailed("move " + std::to_string(number) + " does not fit the board");
        ++sent;
    }
    return sent;
}

// Takes the notifications the server pushed: waits for the expected move echoes, then takes whatever else waits.
void DrainNotifications(ThreadQueue& queue, int expectedMoves)
{
    int moves = 0;
    int taken = 0;
    ThreadMessage m;
    const std::uint64_t deadline = MonotonicMs() + kNoticeWaitMs;
    for (;;) {
        const std::uint64_t now = MonotonicMs();
        const bool more = moves < expectedMoves && now < deadline
                              ? queue.WaitMessage(m, static_cast<int>(deadline - now))
                              : queue.PeekMessage(m);
        if (!more)
            break;
        auto* post = dynamic_cast<NetMessagePost*>(m.data.get());
        if (m.message != WM_NETMESSAGE || !post)
            continue;
        ++taken;
        const std::uint32_t code = post->message.Code();
        if (code == NET_EVENT_CLOSED || code == NET_EVENT_ERROR) {
            Say("  notification: the connection " + std::string(code == NET_EVENT_CLOSED ? "closed" : "failed"));
            continue;
        }
        std::string line = "  notification " + std::to_string(code);
        MoveNotice notice;
        if (code == static_cast<std::uint32_t>(NTF_MOVE) &&
            ReadMoveNotice(post->message.data.get(), static_cast<std::size_t>(post->message.length), notice)) {
            ++moves;
            line += ": chair " + std::to_string(notice.chair) + " moved " +
                    MoveText(MakeMoveRecord(notice.move)) + ", seconds left " +
                    std::to_string(notice.secondsLeft[0]) + "/" + std::to_string(notice.secondsLeft[1]);
        }
        Say(line);
    }
    Say("notifications: " + std::to_string(taken) + " taken, " + std::to_string(moves) + " of them moves");
    if (moves < expectedMoves)
        throw StepFailed("the server echoed " + std::to_string(moves) + " of " + std::to_string(expectedMoves) +
                         " moves");
}

// A folder of its own under the temp folder.
std::string MakeTempFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qnbe-demo-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw StepFailed("cannot make a temp folder under " + pattern);
    return pattern;
}

// The given folder, made when it is missing.
std::string MakeFolder(const std::string& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder))
        throw StepFailed("cannot make the folder " + folder);
    return folder;
}

std::string SaveRecord(DemoApp& app, const CQiPan& board, const std::string& folder)
{
    RecordStayInfo stay{};
    stay.launch = app.Launch();
    stay.room = app.Room();
    stay.table = app.Table();
    const auto& seats = app.Seats();
    stay.players[0] = seats[0];
    stay.players[1] = seats[1];
    const std::string path = folder + "/" + AutoSaveFileName(seats[0], seats[1], GetLocalTimeNow());
    std::string error;
    if (!WriteRecordFile(path, board.Header, stay, board.MoveList, &error))
        throw StepFailed("saving " + path + ": " + error);
    Say("record saved: " + path + " (" + std::to_string(board.MoveList.size()) + " moves)");
    return path;
}

void ReadRecordBack(const std::string& path, const CQiPan& board)
{
    LoadedRecord loaded;
    const RecordLoadResult result = LoadRecordFile(path, loaded);
    if (result.error != RecordError::None)
        throw StepFailed("reading " + path + " back: " + RecordErrorText(result));
    std::string line = "record read back: game " + std::to_string(loaded.header.gameNumber) + ", players " +
                       GbkToUtf8(FieldText(loaded.stay.players[0].userName, sizeof loaded.stay.players[0].userName)) +
                       " and " +
                       GbkToUtf8(FieldText(loaded.stay.players[1].userName, sizeof loaded.stay.players[1].userName)) +
                       ", moves:";
    for (std::size_t i = 0; i < loaded.moves.size(); ++i)
        line += (i % 2 == 0 ? " " + std::to_string(i / 2 + 1) + ". " : " ") + MoveText(loaded.moves[i]);
    Say(line);
    if (loaded.moves.size() != board.MoveList.size())
        throw StepFailed("the record holds " + std::to_string(loaded.moves.size()) + " moves, the game " +
                         std::to_string(board.MoveList.size()));
    for (std::size_t i = 0; i < loaded.moves.size(); ++i)
        if (std::memcmp(&loaded.moves[i], &board.MoveList[i], sizeof(MoveRecord)) != 0)
            throw StepFailed("move " + std::to_string(i + 1) + " of the record differs from the game's");
}

struct Arguments {
    int port = 0;
    std::string host = "127.0.0.1";
    std::string records;
};

bool ParseArguments(int argc, char** argv, Arguments& out)
{
    std::vector<std::string> plain;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--records" && i + 1 < argc)
            out.records = argv[++i];
        else if (!arg.empty() && arg[0] == '-')
            return false;
        else
            plain.push_back(arg);
    }
    if (plain.empty() || plain.size() > 2)
        return false;
    char* end = nullptr;
    const long port = std::strtol(plain[0].c_str(), &end, 10);
    if (*end != '\0' || port < 1 || port > 65535)
        return false;
    out.port = static_cast<int>(port);
    if (plain.size() == 2)
        out.host = plain[1];
    return true;
}

int Run(const Arguments& args)
{
    DemoApp app;
    CQiPan board;
    ThreadQueue queue;
    CChessConnection connection{app, app};
    try {
        if (!app.LaunchAt(args.host, args.port))
            throw StepFailed("the launch line was not usable");
        Say("launch: user " + std::to_string(app.GetUserId()) + " in room " + std::to_string(app.GetRoomId()) +
            ", table " + std::to_string(app.GetTableNo()) + ", chair " + std::to_string(app.GetChairNo()) +
            ", server " + app.GetServerHost() + ":" + std::to_string(app.GetServerPort()));

        connection.InitCodec();
        connection.SetNotifyThread(queue.GetId());
        int proxyFailed = 0;
        if (connection.Connect("", app.GetServerHost(), app.GetServerPort(), &proxyFailed) != 1)
            throw StepFailed("cannot connect to " + app.GetServerHost() + ":" + std::to_string(app.GetServerPort()));
        Say("connected and greeted");

        CheckVersion(connection, app);
        EnterGame(connection, app, board);
        const int sent = PlayMoves(connection, board);
        DrainNotifications(queue, sent);
        if (!connection.ReportLatency())
            throw StepFailed("the latency report did not go out");
        Say("latency report sent");
        connection.Disconnect();
        Say("disconnected");

        const std::string folder = args.records.empty() ? MakeTempFolder() : MakeFolder(args.records);
        ReadRecordBack(SaveRecord(app, board, folder), board);
    } catch (const StepFailed& failed) {
        connection.Disconnect();
        std::fprintf(stderr, "qnbe-demo: %s\n", failed.what());
        return 1;
    }
    Say("demo finished");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Arguments args;
    if (!ParseArguments(argc, argv, args)) {
        std::fprintf(stderr, "usage: qnbe-demo <port> [127.0.0.1] [--records <folder>]\n");
        return 2;
    }
    // The demo talks to a server on this machine only.
    if (args.host != "127.0.0.1") {
        std::fprintf(stderr, "qnbe-demo: the demo connects to 127.0.0.1 only, not %s\n", args.host.c_str());
        return 2;
    }
    SetResolverHook(ResolveLoopbackOnly);
    CGameConnection::SetTimeoutHook([](int, int ms) { return std::min(ms, kRequestWaitMs); });
    Watchdog watchdog(kRunLimitSec);
    const int status = Run(args);
    CGameConnection::SetTimeoutHook({});
    SetResolverHook({});
    return status;
}
