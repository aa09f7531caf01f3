// CGameConnection: the framework's connection to the room's game server, on top of the transport's CNetSocket.
//
// It adds what a game client needs over the framed, encrypted link: the proxy settings and the connect sequence
// with the fixed greeting "Hello! Play Gateway." (21 bytes with its NUL), the codec key of the build, one request
// call CallServer (awaited with a time-out chosen by request id, or sent without waiting) that turns transport
// failures into the local reply codes 1030 and 1031 and a 60031 reply into a failure with the server's text, the
// reply-time statistics of the latency report, one builder per framework request, and the texts of reply codes.
// The game derives its own connection from it and adds its requests. Everything runs on the UI thread: an awaited
// request blocks it until the reply or the time-out.
//
// Data: the proxy settings (ProxySettings), the thread that receives every message that is not a reply
// (WM_NETMESSAGE), a blocking proxy socket used only to open a connection through a proxy, and the statistics.
// The base socket has no key until InitCodec, puts a CRC-32 on every packet and cuts messages into 4000-byte
// chunks. The destructor does not close the link (CNetSocket's does when the object goes away).
//
// Builders that take a text write their failure text into it; the caller shows it. Every reply and its data are
// read through a BodyReader, so short or oversized replies never lead past their data.
#pragma once

#include "framework/ProxySettings.h"
#include "framework/ReplyTimeStats.h"
#include "transport/CBlockingProxySocket.h"
#include "transport/CNetSocket.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CGameApp;
struct EnterInfo;
struct PlayerInfo;
class RequestBody;

class CGameConnection : public CNetSocket
{
public:
    static constexpr int kGreetingLength = 21;
    static constexpr int kConnectTimeoutSec = 10;
    static constexpr int kPeerWaitMs = 10000;
    // The largest chat text of a chat request, in bytes (a NUL follows it).
    static constexpr std::size_t kChatTextBytes = 61;

    // The connection of `app` (not owned; it outlives the connection), whose records the builders read and the
    // replies fill.
    explicit CGameConnection(CGameApp& app);
    ~CGameConnection() override;

    // Installs the codec key of the build: AES layer on, compression layer off.
    virtual void InitCodec();
    // Closes the proxy socket, then the transport; the transport's result.
    virtual int Disconnect();
    // Connects to host:port, directly or through the proxy of the settings, and greets. Non-zero when connected
    // and greeted; *proxyFailed (set to 0 by the caller) becomes 1 only when the proxy connection failed. The
    // name plays no part.
    virtual int Connect(const std::string& name, const std::string& host, int port, int* proxyFailed);
    // The proxy's Host text.
    virtual std::string GetProxyHost() const;
    // The thread whose queue receives every message that is not a reply (before Connect).
    virtual void SetNotifyThread(ThreadId thread) { m_notifyThreadId = thread; }
    // Reads the proxy settings from section "PROXY" of the INI file at `path`.
    virtual void ReadProxySettings(const std::string& path);

    // One request. `length` is in the body's length and out the reply data's; `replyCode` receives the reply's
    // code (0 for a request sent without waiting, 1031 when the link is down, 1030 when no reply came in time,
    // untouched when sending failed); `replyData` receives the reply data (none for length 0). Non-zero when the
    // request went out and, if awaited, a reply came whose code is not 60031; `err` receives the text of a
    // failure, the server's 60031 text or the request text of the reply code (unchanged when the code has none).
    virtual int CallServer(std::string& err, int id, int& length, const void* body, int& replyCode,
                           std::unique_ptr<std::uint8_t[]>& replyData, int wait);
    // Seconds an awaited request of `id` waits: 30, 15, 5 or the default 10.
    virtual int GetRequestTimeout(int id);
    // The request text of a reply code (framework/ReplyTexts.h).
    virtual void GetRequestErrorText(std::string& text, int code);
    // The application this connection serves.
    CGameApp& GetApp() const { return m_app; }

    // The framework's requests.
    virtual int QueryGameRunning();
    virtual int RequestTableData();
    virtual int CheckVersion(std::string& text, int* major, int* minor);
    virtual int LoadActivityConfig();
    virtual int EnterGame(std::string& text);
    virtual int RequestSilverReward(std::string& text, int amount);
    virtual int RequestStart(std::string& text);
    virtual int LeaveTable(int userId, int chair);
    // Inverted: non-zero when the server refused the leave (the text says why), 0 when it went through or the
    // request failed.
    virtual int LeaveGame(std::string& text, int userId, int chair);
    virtual int SendChatToOthers(const std::string& text);
    virtual int SendChatToAll(const std::string& text);
    virtual int CallPlayer(int userId);
    virtual int SendConcede(int value);
    // Sends the reply-time statistics of the interval and starts a new one.
    virtual int ReportLatency();
    virtual int DrawLottery();
    virtual int DrawLottery2();
    // The two parts of the enter request; 0 without an own player slot.
    virtual int FillEnterInfo(EnterInfo* info);
    virtual int FillPlayerInfo(PlayerInfo* info);
    // The table data of an enter reply; the game stores its game state and move list (nothing here).
    virtual void OnTableInfo(const void* data, std::size_t length);
    virtual int RequestStartChecked(std::string& text);
    virtual int ChangeTable(std::string& text);
    virtual int RequestRandomTable(std::string& text);
    virtual int OpenSafeBox(std::string& text, unsigned char (&out)[32]);
    virtual int SaveToSafeBox(std::string& text, int* amount, int* replyCode);
    virtual int TakeFromSafeBox(std::string& text, int amount, int answer);
    virtual int QuerySafeBox(std::string& text, unsigned char (&out)[24], int* replyCode);
    // The safe-box text of a reply code.
    virtual void GetOperationErrorText(std::string& text, int code);
    // The silver-reward text of a reply code.
    virtual void GetServerErrorText(std::string& text, int code);
    virtual int GetReliefConfig(std::string& text, int value, unsigned char (&out)[124]);
    virtual int ClaimRelief(std::string& text, int value, int kind, int* out);
    virtual int ClaimReliefEx(std::string& text, int value, int kind, int* out);

    const ProxySettings& GetProxySettings() const { return m_proxy; }
    void SetProxySettings(const ProxySettings& settings) { m_proxy = settings; }
    ThreadId GetNotifyThread() const { return m_notifyThreadId; }
    const ReplyTimeStats& GetReplyTimeStats() const { return m_stats; }

    // Tests shorten the waits: the hook maps (request id, milliseconds of the table) to the milliseconds to wait.
    // An empty function restores the table's times.
    static void SetTimeoutHook(std::function<int(int id, int ms)> hook);

protected:
    // The common start of most bodies: own user id, room, table and chair at +0.
    RequestBody HeadBody(std::size_t length);
    // What Call hands back: the reply code (0 before the call and for a request sent without waiting), the
    // length of the reply data and the data.
    struct Reply {
        int code = 0;
        std::size_t length = 0;
        std::unique_ptr<std::uint8_t[]> data;
    };
    // Sends `body` with `wait` and hands back the reply.
    int Call(std::string& err, int id, const RequestBody& body, int wait, Reply& reply);
    // Sends `body` without waiting; the failure text and the reply are dropped.
    int Post(int id, const RequestBody& body);
    int SendLeave(std::string& err, int id, int userId, int chair, int wait, Reply& reply);
    int SendChat(int id, const std::string& text);
    int SendLottery(int id);
    int SendRelief(std::string& text, int id, int value, int kind, int* out);
    RequestBody SafeBoxBody(int amount, int answer, int direction);
    RequestBody SafeBoxOpenBody();

    ProxySettings m_proxy;
    ThreadId m_notifyThreadId = 0;
    CBlockingProxySocket m_proxySocket;
    ReplyTimeStats m_stats;

private:
    CGameApp& m_app;

    // The reply of a start or random-table request: 1 for REPLY_OK (the idle timer stops), the silver prompts of
    // 210090 and 210091, 0 for every other code.
    int StartReply(const Reply& reply);
    // The first `size` bytes of a REPLY_OK reply with data into `out` (1); the safe-box text of any other code (0).
    int CopyOkReply(std::string& text, const Reply& reply, unsigned char* out, std::size_t size);
};
