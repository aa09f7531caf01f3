// CChessConnection: the game's connection, the framework's CGameConnection with the game's requests. It adds no
// data. Every builder fills its body (a RequestHead of the sender first), calls CallServer and releases the reply
// data; an awaited request waits the default 10 seconds. It also reads the data of the enter reply: the game
// state goes into the application's game-state buffer, the server's moves (as MoveRecords with their notation)
// and the seated players' rank records into the store the game's application hands it.
#pragma once

#include "framework/CGameConnection.h"
#include "game/GameRecords.h"
#include "game/board/MoveRecord.h"

class ChessTableStore;

class CChessConnection : public CGameConnection
{
public:
    // `store` (not owned) keeps the enter reply's moves and rank records; it outlives the connection.
    CChessConnection(CGameApp& app, ChessTableStore& store) : CGameConnection(app), m_store(store) {}
    ~CChessConnection() override;

    // Stores the table data of an enter reply (nothing for an empty one).
    void OnTableInfo(const void* data, std::size_t length) override;

    // Start or continue (not awaited): the caller's head and 16 zero bytes.
    int StartMatch(const RequestHead& head);
    // Resignation (kind 0, value 0) or the own clock ran out (kind 1, value 0); not awaited.
    virtual int SendConcedeEx(int kind, int value);
    // Asks for a draw; the reply code (10 asked, 11001 this move's questions are used up, or a local code).
    int AskDraw();
    // Answers the opponent's draw question (1 yes, 0 no); not awaited.
    int AnswerDraw(int agree);
    // Proposes the game settings; not awaited.
    int ProposeSettings(const SettingsProposal& proposal);
    // Sends a local move; true when the server took it (reply 10). A reply time-out also sets *linkLost to 1.
    int SendMove(const MoveInfo& move, int* linkLost);
    // Asks to take back; the reply code as AskDraw's.
    int AskUndo();
    // Answers the opponent's undo question; not awaited.
    int AnswerUndo(int agree);
    // Ready after a game (the settings phase may follow); true on reply 10.
    int ReportReadySetup();
    // Ready; true on reply 10.
    int ReportReady();
    // The other seat's clock ran out (it names that seat's user and chair); not awaited.
    int ReportOpponentTimeout();

private:
    ChessTableStore& m_store;

    int Send(int id, const RequestBody& body, int wait, int* replyCode);
    // The shapes the question, answer and ready requests share: an awaited head with its reply code, a head and
    // the answer not awaited, an awaited 36-byte head that the server takes with reply 10.
    int AskQuestion(int id);
    int SendAnswer(int id, int agree);
    int ReportState(int id);
};
