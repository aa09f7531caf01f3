// A small client for the lobby peer tests: it does what the real client does with its lobby (read the launch
// line, start the communication thread, connect the lobby link, announce the main window, take the lobby's
// blocks on its main thread) and prints what happened as lines "CLIENT <event> key=value ...". Commands on its
// standard input drive the rest: "sign", "report <dropped> <window>", "notices", "switch <room>", "find <up>",
// "stats", "relaunch", "quit". It ends when
// the lobby goes away, on "quit", at the end of its input, or after 30 seconds.
#include "framework/CGameApp.h"
#include "framework/CGameCommThread.h"
#include "framework/CLobbyInterface.h"
#include "framework/LobbyBlocks.h"
#include "platform/ByteOrder.h"
#include "platform/Text.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

namespace {

// Carries three meanings. With CommandData attached it is a line of input; without it, wParam 1
// means the lobby asked to close the main window and wParam 2 means the input has ended.
constexpr std::uint32_t kCommandMessage = WM_USER + 1;
constexpr std::uint32_t kGoneMessage = WM_USER + 2;

// Derives from the message data type so that a queued message can own the line; the main loop
// finds the real type again with dynamic_cast.
struct CommandData : ThreadMessageData {
    std::string line;
};

std::mutex g_out;

void Print(const std::string& line)
{
    // Callbacks print as well as the main loop, so the lock keeps each line and its flush
    // together.
    std::lock_guard<std::mutex> guard(g_out);
    std::printf("CLIENT %s\n", line.c_str());
    // Output to a pipe is buffered in blocks, so without the flush a waiting reader would not see
    // the line in time.
    std::fflush(stdout);
}

// The relay target: hands the frame's blocks to the main thread's queue.
class MainQueueRelay : public CommRelayTarget
{
public:
    explicit MainQueueRelay(ThreadId main) : m_main(main) {}
    bool RelayNetMessage(std::unique_ptr<NetMessagePost>& post) override
    {
        // The move empties the caller's pointer and hands the post to the message. The main loop
        // has no branch for WM_NETMESSAGE, so such posts are taken from the queue and dropped
        // there.
        ThreadMessage message;
        message.message = WM_NETMESSAGE;
        message.data = std::move(post);
        return PostThreadMessage(m_main, message);
    }
    bool RelayLobbyBlock(std::unique_ptr<LobbyBlock>& block) override
    {
        // Lobby blocks travel under WM_COPYDATA, which the main loop passes on to OnBlock.
        ThreadMessage message;
        message.message = WM_COPYDATA;
        message.data = std::move(block);
        return PostThreadMessage(m_main, message);
    }

private:
    // Only the id of the main thread is held, so the relay never touches the queue object itself.
    ThreadId m_main;
};

long long NowMs()
{
    // Wall-clock time, which another process on the same machine can compare with its own; the
    // timeouts and waits here use the steady clock instead.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void PrintRecords(CGameApp& app, int result)
{
    // Names and titles are held in GBK and converted, so the printed line is UTF-8.
    std::ostringstream out;
    out << "enter result=" << result << " table=" << app.Table().tableNo << " players=" << app.Table().playerCount
        << " room=" << GbkToUtf8(app.GetRoomName()) << " seats=";
    for (int chair = 0; chair < CGameApp::kSeats; ++chair)
        out << app.GetSeat(chair)->userId << (chair + 1 < CGameApp::kSeats ? "," : "");
    out << " watcher0=" << app.GetWatcher(0)->userId << " titles=";
    for (int i = 0; i < 4; ++i)
        out << GbkToUtf8(app.GetTitleText(i)) << (i < 3 ? "/" : "");
    out << " rooms=";
    for (const RoomListItem& item : app.RoomList())
        out << item.roomId << ";";
    out << " mode=" << app.GetRoomSwitchMode();
    Print(out.str());
}

void OnBlock(CGameApp& app, const LobbyBlock& block)
{
    if (block.type == CD_ENTER_DATA) {
        // The lobby object takes in the block before PrintRecords starts, so the printed records
        // are those after the update, next to the result of that call.
        PrintRecords(app, app.Lobby().OnEnterGameData(block.bytes.data(), block.bytes.size()));
        return;
    }
    // The user id is the first word of a block, except in CD_PLAYER_QUIT, where it is the second,
    // at offset 4. Requiring 8 bytes covers both places; a shorter block prints user=0.
    const std::int32_t first =
        block.bytes.size() >= 8 ? LoadLe32Signed(block.bytes.data() + (block.type == CD_PLAYER_QUIT ? 4 : 0)) : 0;
    Print("block type=" + std::to_string(block.type) + " len=" + std::to_string(block.bytes.size()) +
          " user=" + std::to_string(first));
}

// Runs one command line; false to end.
bool OnCommand(CGameApp& app, const std::string& line)
{
    std::istringstream in(line);
    std::string word;
    in >> word;
    CLobbyInterface& lobby = app.Lobby();
    if (word == "sign") {
        const auto start = std::chrono::steady_clock::now();
        std::string sign;
        const int ok = lobby.RequestLobbySign(sign);
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        // Tells whether the reply was taken on the communication thread, by comparing the thread
        // id noted by the lobby object with that of the running thread.
        const bool onComm = lobby.SignReplyThread() == app.GetCommThread()->GetStdThreadId();
        Print("sign ok=" + std::to_string(ok) + " text=" + sign + " waited=" + std::to_string(waited) +
              " comm=" + std::to_string(onComm ? 1 : 0) + " dropped=" + std::to_string(lobby.DroppedSignReplies()));
    } else if (word == "stats") {
        Print("stats dropped=" + std::to_string(lobby.DroppedSignReplies()) +
              " lobby=" + std::to_string(lobby.IsLobbyWindow()));
    } else if (word == "report") {
        int dropped = 0;
        // With "report 1" the second extraction finds no input and leaves this variable alone, so
        // the main window id is used.
        int window = static_cast<int>(kMainWindowId);
        in >> dropped >> window;
        // Set before the report, so that the value is in place when ReportToLobby runs.
        app.SetDroppedDuringGame(dropped);
        lobby.ReportToLobby(static_cast<std::uint32_t>(window));
        Print("reported");
    } else if (word == "notices") {
        lobby.PostWatcherEnter(kMainWindowId, 5003);
        lobby.PostShowUser(kMainWindowId, 5002);
        Print("noticed");
    } else if (word == "find") {
        int up = 0;
        in >> up;
        Print("find up=" + std::to_string(up) + " room=" + std::to_string(lobby.FindAdjacentRoom(up)));
    } else if (word == "switch") {
        int target = 0;
        in >> target;
        Print("switch result=" + std::to_string(lobby.SwitchRoom(target)));
    } else if (word == "relaunch") {
        // Only sets a flag. The new process is started when the application object goes away at
        // the end of main, after the link has been closed.
        app.SetRelaunchOnExit(1);
        Print("relaunching");
        return false;
    } else if (word == "quit") {
        return false;
    }
    // An unknown word is ignored and the client goes on.
    return true;
}

} // namespace

int main()
{
    // Declared before the queue, so it is destroyed after it. The exit codes 2, 3 and 4 tell which
    // start step failed: launch line, communication thread or lobby link.
    CGameApp app("qnbe", 31310, 6, 1);
    ThreadQueue mainQueue;
    if (!app.ParseLaunchCommandLine()) {
        Print("launch refused");
        return 2;
    }
    if (!app.StartCommThread()) {
        Print("comm refused");
        return 3;
    }
    const ThreadId main = mainQueue.GetId();
    // Installed before the link is opened, so a close request arriving early already finds it. It
    // captures just the thread id and leaves the work to the main loop.
    app.Lobby().SetCloseMainWindow([main] { PostThreadMessage(main, kCommandMessage, 1, 0); });
    const int error = app.Lobby().ConnectLobby([main] {
        Print("lobby-gone at=" + std::to_string(NowMs()));
        PostThreadMessage(main, kGoneMessage, 0, 0);
    });
    if (error != 0) {
        Print("link refused errno=" + std::to_string(error) + " uid=" + std::to_string(geteuid()));
        return 4;
    }
    Print("link up pid=" + std::to_string(getpid()) + " relaunched=" + std::to_string(app.IsRelaunched()));
    const int answered = app.Lobby().AnnounceMainWindow(kMainWindowId, std::make_shared<MainQueueRelay>(main));
    Print("announce answered=" + std::to_string(answered));

    // Commands arrive on standard input; the reader leaves when the input ends (it is not joined: the process
    // ends with it).
    std::thread([main] {
        // Each line is wrapped in a message of its own, so commands run one by one on the main
        // thread, in order with the lobby's blocks.
        std::string line;
        while (std::getline(std::cin, line)) {
            ThreadMessage message;
            message.message = kCommandMessage;
            auto data = std::make_unique<CommandData>();
            data->line = line;
            message.data = std::move(data);
            PostThreadMessage(main, message);
        }
        PostThreadMessage(main, kCommandMessage, 2, 0);
    }).detach();

    // A fixed end time: the wait is recomputed from it in each round, so a steady flow of messages
    // cannot stretch the 30 seconds.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool running = true;
    while (running) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        ThreadMessage message;
        if (left.count() <= 0 || !mainQueue.WaitMessage(message, static_cast<int>(left.count())))
            break;
        if (message.message == WM_COPYDATA) {
            // The message keeps owning the block, which is therefore valid only until this round
            // of the loop ends.
            if (auto* block = dynamic_cast<LobbyBlock*>(message.data.get()))
                OnBlock(app, *block);
        } else if (message.message == kGoneMessage) {
            running = false;
        } else if (message.message == kCommandMessage) {
            if (auto* command = dynamic_cast<CommandData*>(message.data.get()))
                running = OnCommand(app, command->line);
            else
                running = message.wParam != 2 && message.wParam != 1;
            if (message.wParam == 1)
                Print("main window closed");
        }
    }
    // The last report goes out while the link is still open. The communication thread is stopped
    // next, and the lobby is closed after that.
    app.Lobby().ReportToLobby(kMainWindowId);
    app.StopCommThread();
    app.Lobby().CloseLobby();
    Print("end");
    return 0;
}
