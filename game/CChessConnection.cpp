#include "game/CChessConnection.h"

#include "framework/CGameApp.h"
#include "framework/RequestBody.h"
#include "game/ChessTableStore.h"
#include "game/GameBodies.h"
#include "game/GameProtocolIds.h"
#include "game/ServerMoves.h"

#include <algorithm>
#include <cstring>
#include <span>

CChessConnection::~CChessConnection() = default;

int CChessConnection::Send(int id, const RequestBody& body, int wait, int* replyCode)
{
    std::string text;
    Reply reply;
    const int result = Call(text, id, body, wait, reply);
    if (replyCode)
        *replyCode = reply.code;
    return result;
}

int CChessConnection::AskQuestion(int id)
{
    int code = 0;
    Send(id, HeadBody(32), 1, &code);
    return code;
}

int CChessConnection::SendAnswer(int id, int agree)
{
    RequestBody body = HeadBody(36);
    body.Word(16, agree);
    return Send(id, body, 0, nullptr);
}

int CChessConnection::ReportState(int id)
{
    int code = 0;
    return Send(id, HeadBody(36), 1, &code) && code == REPLY_OK ? 1 : 0;
}

void CChessConnection::OnTableInfo(const void* data, std::size_t length)
{
    TableGameData table;
    if (!ReadEnterReply(data, length, table))
        return;
    const std::span<unsigned char> state = GetApp().GetGameStartInfo();
    if (!state.empty()) {
        std::memset(state.data(), 0, state.size());
        std::memcpy(state.data(), &table.start, std::min(state.size(), sizeof table.start));
    }
    std::vector<MoveRecord>& moves = m_store.ServerMoves();
    moves.clear();
    for (const ServerMove& move : table.moves)
        moves.push_back(MoveRecordFromServer(move));
    for (const RankInfo& rank : table.ranks)
        m_store.InsertRankInfo(rank);
    if (GetApp().GetRoomFlagsB() & kRoomB_Ranked)
        m_store.RefreshRankColumns();
}

int CChessConnection::StartMatch(const RequestHead& head)
{
    RequestBody body(32);
    body.Record(0, head);
    return Send(REQ_START, body, 0, nullptr);
}

int CChessConnection::SendConcedeEx(int kind, int value)
{
    RequestBody body = HeadBody(36);
    body.Word(16, kind).Word(20, value);
    return Send(REQ_CONCEDE, body, 0, nullptr);
}

int CChessConnection::AskDraw()
{
    return AskQuestion(REQ_DRAW_ASK);
}

int CChessConnection::AnswerDraw(int agree)
{
    return SendAnswer(REQ_DRAW_REPLY, agree);
}

int CChessConnection::ProposeSettings(const SettingsProposal& proposal)
{
    RequestBody body(sizeof proposal);
    body.Record(0, proposal);
    return Send(REQ_GAME_SETTINGS, body, 0, nullptr);
}

int CChessConnection::SendMove(const MoveInfo& move, int* linkLost)
{
    RequestBody body = HeadBody(100);
    body.Record(16, ServerMoveFromInfo(move));
    int code = 0;
    const int result = Send(REQ_MOVE, body, 1, &code);
    if (code == REPLY_TIMEOUT && linkLost)
        *linkLost = 1;
    return result && code == REPLY_OK ? 1 : 0;
}

int CChessConnection::AskUndo()
{
    return AskQuestion(REQ_UNDO_ASK);
}

int CChessConnection::AnswerUndo(int agree)
{
    return SendAnswer(REQ_UNDO_REPLY, agree);
}

int CChessConnection::ReportReadySetup()
{
    return ReportState(REQ_READY_SETUP);
}

int CChessConnection::ReportReady()
{
    return ReportState(REQ_READY);
}

int CChessConnection::ReportOpponentTimeout()
{
    const int other = GetApp().GetChairNo() == 0 ? 1 : 0;
    const PlayerSlot* seat = GetApp().GetSeat(other);
    RequestBody body = HeadBody(40);
    body.Word(16, seat ? seat->userId : 0).Word(20, other);
    return Send(REQ_OPPONENT_TIMEOUT, body, 0, nullptr);
}
