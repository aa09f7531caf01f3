// Random reply and notification bodies into every reader of the connection and the game: the framework
// builders' reply handling (through a connection whose transport answers with the fuzz input), the enter reply,
// and each reader of the game's notification bodies. Nothing may read outside the body.
#include "framework/AppUiLink.h"
#include "framework/BodyReader.h"
#include "framework/CGameApp.h"
#include "game/CChessConnection.h"
#include "game/ChessTableStore.h"
#include "game/GameBodies.h"
#include "transport/Log.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

class FuzzApp : public CGameApp, public ChessTableStore
{
public:
    FuzzApp() : CGameApp("qnbe", 31310, 6, 1)
    {
        Launch().userId = 1;
        Launch().chairNo = 0;
        Seats()[0].userId = 1;
        Room().optionsA = kRoomA_Silver;
        Room().optionsB = kRoomB_SafeBox | kRoomB_RandomTable | kRoomB_TableSwitch | kRoomB_Ranked | kRoomB_LeaveGame;
    }
    std::span<unsigned char> GetGameStartInfo() override { return state; }
    std::vector<MoveRecord>& ServerMoves() override { return moves; }
    void InsertRankInfo(const RankInfo&) override {}
    void RefreshRankColumns() override {}
    void PromptSilverTooLow(const void* data, std::size_t length) override { CGameApp::ApplyTableStatus(data, length); }

    std::array<unsigned char, 572> state{};
    std::vector<MoveRecord> moves;
};

// Every awaited request is answered with the fuzz input's code and data.
class FuzzLink : public CChessConnection
{
public:
    FuzzLink(CGameApp& app, ChessTableStore& store) : CChessConnection(app, store) {}
    int IsConnected() const override { return 1; }
    int SendRequest(const MsgContext* context, const NetMessage*, NetMessage* response, int*, int, std::uint32_t,
                    std::uint32_t, int, const char*, int) override
    {
        if (context->responseWanted) {
            response->SetCode(code);
            response->SetData(data, length);
        }
        return 1;
    }
    std::uint32_t code = 10;
    const std::uint8_t* data = nullptr;
    std::int32_t length = 0;
};

FuzzApp& App()
{
    static const bool quiet = (LogInit(nullptr, LOG_APPEND_CRLF), true); // no log file for every input
    (void)quiet;
    static FuzzApp app;
    return app;
}

void Builders(FuzzLink& link, int which)
{
    std::string text;
    int a = 0, b = 0;
    unsigned char o32[32], o24[24], o124[124];
    switch (which % 16) {
    case 0:
        link.EnterGame(text);
        break;
    case 1:
        link.CheckVersion(text, &a, &b);
        break;
    case 2:
        link.LoadActivityConfig();
        break;
    case 3:
        link.QueryGameRunning();
        break;
    case 4:
        link.RequestTableData();
        break;
    case 5:
        link.LeaveGame(text, 1, 0);
        break;
    case 6:
        link.RequestStartChecked(text);
        break;
    case 7:
        link.RequestRandomTable(text);
        break;
    case 8:
        link.ChangeTable(text);
        break;
    case 9:
        link.RequestSilverReward(text, 5);
        break;
    case 10:
        link.GetReliefConfig(text, 1, o124);
        break;
    case 11:
        link.ClaimReliefEx(text, 1, 1, &a);
        break;
    case 12:
        link.OpenSafeBox(text, o32);
        break;
    case 13:
        link.QuerySafeBox(text, o24, &a);
        break;
    case 14:
        a = 10;
        link.SaveToSafeBox(text, &a, &b);
        break;
    default:
        link.TakeFromSafeBox(text, 10, 1);
        break;
    }
}

void Readers(const std::uint8_t* body, std::size_t n, int which)
{
    StartNotice start;
    GameStartInfo game;
    GameResultInfo result;
    SettingsProposal proposal;
    MoveNotice move;
    UndoDone undo;
    ReadyNotice ready;
    PlayerLeftNotice left;
    PlayerInfo player;
    RankInfo rank;
    TableGameData table;
    int value = 0;
    switch (which % 16) {
    case 0:
        ReadStartNotice(body, n, start);
        break;
    case 1:
        value = ReadAnswer(body, n);
        break;
    case 2:
        ReadGameStart(body, n, game);
        break;
    case 3:
        ReadGameResult(body, n, result);
        break;
    case 4:
        ReadSettingsProposal(body, n, proposal);
        break;
    case 5:
        ReadMoveNotice(body, n, move);
        break;
    case 6:
        ReadUndoDone(body, n, undo);
        break;
    case 7:
        ReadReadyNotice(body, n, ready);
        break;
    case 8:
        ReadPlayerOffline(body, n, value);
        ReadPlayerOnline(body, n, value);
        break;
    case 9:
        ReadRankList(body, n);
        break;
    case 10:
        ReadRankInfo(body, n, rank);
        break;
    case 11:
        ReadPlayerLeft(body, n, left);
        break;
    case 12:
        ReadUserEnterTable(body, n, player, rank);
        break;
    case 13:
        ReadWatcherEnter(body, n, value, rank);
        ReadWatcherLeave(body, n, value);
        break;
    case 14:
        ReadEnterReply(body, n, table);
        break;
    default:
        ReadRandomTableGame(body, n, table);
        break;
    }
    (void)value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    if (size < 5)
        return 0;
    App();
    const int which = bytes[0];
    std::uint32_t code = 0;
    std::memcpy(&code, bytes + 1, 4);
    // Copy the body into a block of its own size, so a read past it is caught.
    std::vector<std::uint8_t> body(bytes + 5, bytes + size);
    const std::uint8_t* data = body.empty() ? nullptr : body.data();
    if (which & 0x80) {
        Readers(data, body.size(), which);
        return 0;
    }
    App().Activity() = ActivityData{}; // the configuration appends its indices: start each input afresh
    FuzzLink link(App(), App());
    // Half of the inputs keep their code; the others take one of the codes the builders name.
    static const std::uint32_t codes[] = {10,    60031, 200500, 200510, 210085, 210090, 210091, 211425,
                                          60042, 60086, 60092,  60095,  60070,  211424, 210030, 1000};
    link.code = (which & 0x40) ? codes[code % 16] : code;
    link.data = data;
    link.length = static_cast<std::int32_t>(body.size());
    Builders(link, which);
    link.OnTableInfo(data, body.size());
    return 0;
}
