/*
 * Carries the client's requests to the game server and turns the replies into results, texts and
 * changes to the application's state. Connect sets up the link, directly or through a proxy, and
 * needs the codec, proxy settings and notify thread to be set first. Each request method builds a
 * fixed-layout body from the application's current ids and passes it through Call, or Post when no
 * answer is wanted, down to CallServer. A result of 1 from Call means only that the exchange
 * worked, so the methods judge the reply code themselves. CallServer also feeds the response times
 * that ReportLatency sends.
 */
#include "framework/CGameConnection.h"

#include "framework/AppUiLink.h"
#include "framework/BodyReader.h"
#include "framework/CGameApp.h"
#include "framework/MachineId.h"
#include "framework/ReplyTexts.h"
#include "framework/RequestBody.h"
#include "framework/RequestIds.h"
#include "framework/RequestRecords.h"
#include "framework/TextUtils.h"
#include "platform/BusyCursor.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "transport/Log.h"

#include "BuildKeys.h"

#include <climits>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

constexpr char kGreeting[] = "Hello! Play Gateway.";
// sizeof counts the closing NUL too: 20 characters and the NUL make 21 bytes, and all of them are
// sent.
static_assert(sizeof kGreeting == CGameConnection::kGreetingLength);

// One hook serves all connections of the process. Being a function-local static, it is built on
// first use, whatever the order of other static objects.
std::function<int(int, int)>& TimeoutHook()
{
    static std::function<int(int, int)> hook;
    return hook;
}

// The own player's slot: none when no seat or watcher slot holds the own user id.
const PlayerSlot* OwnSlot(const CGameApp& app)
{
    return app.FindPlayer(app.GetUserId());
}

// This computer's id as the 32 bytes at `offset` of a body.
RequestBody& PutMachineId(RequestBody& body, std::size_t offset)
{
    char machineId[kMachineIdSize];
    GetMachineId(machineId);
    return body.Record(offset, machineId);
}

// The refusals of the silver requests for a game that keeps no silver and for an amount above the room's limit.
std::string NoSilverHereText(const std::string& gameTitle)
{
    return FillText(Gbk(u8"系统禁止在【%s】里存放银子。"), {gameTitle});
}
std::string AboveRoomMaximumText(long long limit)
{
    return FillText(Gbk(u8"高于房间最高银子限制【%d两】。"), {std::to_string(limit)});
}

// The refusals 60042, 211422 and 211421 that saving into and taking from the safe box share.
std::string SafeBoxMoveRefusal(int code, const std::string& gameTitle)
{
    if (code == 60042)
        return NoSilverHereText(gameTitle);
    // Callers pass only the three codes; anything other than 60042 and 211422 would get the text
    // of 211421.
    return code == 211422 ? Gbk(u8"正在玩的游戏不能划帐。") : Gbk(u8"已经准备的游戏不能划帐。");
}

// Clamps a wide difference into the 32-bit range the texts and out-values carry.
int ToInt(long long value)
{
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

// The difference of two 64-bit amounts, saturated instead of overflowing.
long long Difference(long long a, long long b)
{
    long long d = 0;
    // A difference overflows only when the operands have opposite signs, so the sign of b alone
    // tells the direction: subtracting a negative b overflows upwards, a positive one downwards.
    if (__builtin_sub_overflow(a, b, &d))
        return b < 0 ? LLONG_MAX : LLONG_MIN;
    return d;
}

// The leading decimal digits of a text as a number (0 when there are none), saturated.
int LeadingNumber(std::string_view text)
{
    long long n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        n = n * 10 + (c - '0');
        // Checking after each digit keeps n small enough that the next multiplication by ten
        // cannot overflow the 64-bit value.
        if (n > INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(n);
}

// One piece of the activity text: "<width>x<height>!<address>".
ActivityInfo ParseActivityPiece(std::string_view piece)
{
    // "640x480!page" gives width 640, height 480 and the address "page". Without a '!' everything
    // keeps its default, address included; with a missing or malformed size only the address is
    // set.
    ActivityInfo info;
    const std::size_t bang = piece.find('!');
    if (bang == std::string_view::npos)
        return info;
    info.address = std::string(piece.substr(bang + 1));
    if (bang == 0)
        return info;
    const std::string_view size = piece.substr(0, bang);
    // The search starts at 1 because at least one character of width must come before the x;
    // "x480" therefore sets no size.
    if (size.find('x', 1) == std::string_view::npos)
        return info;
    const std::size_t x = size.find('x');
    info.width = LeadingNumber(size.substr(0, x));
    info.height = LeadingNumber(size.substr(x + 1));
    return info;
}

std::vector<std::string_view> SplitPieces(std::string_view text)
{
    std::vector<std::string_view> pieces;
    for (;;) {
        // Empty pieces are kept, since a piece is matched to its index by position: "a||b" gives
        // three pieces, the middle one empty. An empty text gives one empty piece. After the last
        // bar, npos makes substr take the whole rest.
        const std::size_t bar = text.find('|');
        pieces.push_back(text.substr(0, bar));
        if (bar == std::string_view::npos)
            return pieces;
        text.remove_prefix(bar + 1);
    }
}

} // namespace

CGameConnection::CGameConnection(CGameApp& app) : CNetSocket({}, 1, 4000), m_app(app) {}

CGameConnection::~CGameConnection() = default;

void CGameConnection::SetTimeoutHook(std::function<int(int id, int ms)> hook)
{
    // An empty function switches the hook off again, as CallServer tests it before use.
    TimeoutHook() = std::move(hook);
}

// ---------------------------------------------------------------------------------------------------- link

void CGameConnection::InitCodec()
{
    SetCodec({.key = buildkeys::kNetworkKey, .keyBits = 128, .encryptionFlags = CODEC_AES});
}

int CGameConnection::Disconnect()
{
    // Both sockets are closed because a proxy connection that was never handed over still belongs
    // to m_proxySocket.
    m_proxySocket.Close();
    Close();
    return 1;
}

int CGameConnection::Connect(const std::string&, const std::string& host, int port, int* proxyFailed)
{
    BusyCursorScope busy;
    // A link from an earlier attempt goes first, so a failed Connect never leaves the old one in
    // use.
    Close();
    if (m_proxy.Need == 0)
        return Create(host.c_str(), port, kConnectTimeoutSec, {}, m_notifyThreadId, 0, kGreeting, kGreetingLength,
                      kPeerWaitMs, 0);
    // The port must be checked before it is narrowed to 16 bits, where 65536 would turn into 0.
    // proxyFailed stays untouched, so ConnectAtStartup blames the server and not the proxy.
    if (port <= 0 || port > 65535)
        return 0;
    const bool proxyPortOk = m_proxy.Port > 0 && m_proxy.Port <= 65535;
    // An invalid proxy port fails without a connection attempt and counts as a proxy failure, like
    // a proxy that cannot be reached.
    if (!proxyPortOk ||
        !m_proxySocket.ConnectWithTimeout(
            host.c_str(), static_cast<unsigned short>(port), static_cast<int>(m_proxy.Sock),
            FieldText(m_proxy.Host, sizeof m_proxy.Host).c_str(), static_cast<unsigned short>(m_proxy.Port),
            FieldText(m_proxy.User, sizeof m_proxy.User).c_str(), FieldText(m_proxy.pwd, sizeof m_proxy.pwd).c_str(),
            kConnectTimeoutSec, 1)) {
        // The flag is only ever set, never cleared, so the caller has to start it at 0.
        if (proxyFailed)
            *proxyFailed = 1;
        return 0;
    }
    // From here on the socket belongs to the transport alone, which closes it exactly once.
    const int fd = m_proxySocket.Detach();
    // A failure from here on returns 0 without the proxy flag: the proxy did its part.
    return Attach(fd, {}, m_notifyThreadId, 0, kGreeting, kGreetingLength, kPeerWaitMs, nullptr, 0, 5);
}

std::string CGameConnection::GetProxyHost() const
{
    return FieldText(m_proxy.Host, sizeof m_proxy.Host);
}

void CGameConnection::ReadProxySettings(const std::string& path)
{
    m_proxy = ReadProxySettingsFile(path);
}

// ---------------------------------------------------------------------------------------------------- requests

int CGameConnection::GetRequestTimeout(int id)
{
    // The values are seconds; CallServer multiplies them by 1000 before the hook sees them.
    switch (id) {
    case REQ_ENTER_GAME:
    case REQ_RELIEF_CLAIM:
    case REQ_RELIEF_CLAIM_EX:
    case REQ_RELIEF_CONFIG:
        return 30;
    case REQ_CHECK_VERSION:
        return 15;
    case REQ_LEAVE_GAME:
    case REQ_QUERY_GAME_RUNNING:
        return 5;
    default:
        return 10;
    }
}

void CGameConnection::GetRequestErrorText(std::string& text, int code)
{
    ::GetRequestErrorText(text, code);
}
void CGameConnection::GetOperationErrorText(std::string& text, int code)
{
    ::GetOperationErrorText(text, code);
}
void CGameConnection::GetServerErrorText(std::string& text, int code)
{
    ::GetServerErrorText(text, code);
}

// length goes in as the size of the body and comes out as the size of the reply, 0 on failure. A
// return of 1 means that the request went through, not that the server agreed; the caller must
// still look at replyCode.
int CGameConnection::CallServer(std::string& err, int id, int& length, const void* body, int& replyCode,
                                std::unique_ptr<std::uint8_t[]>& replyData, int wait)
{
    BusyCursorScope busy;
    // Dropping the old reply first means that no failure path can leave stale data behind.
    replyData.reset();
    if (!IsConnected()) {
        replyCode = REPLY_NOT_CONNECTED;
        err = Gbk(u8"与服务器连接断开。");
        length = 0;
        return 0;
    }
    if (length < 0 || (length > 0 && !body)) {
        // A length without bytes behind it is never sent (neither read from nowhere nor padded with zeros).
        err = Gbk(u8"请求发送失败。");
        // replyCode is left alone here and in the plain send failure below; Call sets it to 0
        // beforehand, so its callers see 0 in these cases.
        length = 0;
        return 0;
    }
    MsgContext context;
    context.socket = GetSocket();
    context.messageId = 0;
    // Without a wanted response the call ends once the request is sent, and a return of 1 says
    // nothing about the server's answer.
    context.responseWanted = wait ? 1 : 0;
    NetMessage request;
    request.SetCode(static_cast<std::uint32_t>(id));
    request.SetData(body, length);
    NetMessage response;

    int timeoutMs = GetRequestTimeout(id) * 1000;
    // The hook receives the request id and the default in milliseconds, and its result is used in
    // place of that default.
    if (TimeoutHook())
        timeoutMs = TimeoutHook()(id, timeoutMs);
    const std::uint32_t start = GetTickCountMs();
    int timedOut = 0;
    const int sent = SendRequest(&context, &request, &response, &timedOut, timeoutMs, m_codec.encryptionFlags,
                                 m_codec.compressionFlags, 1, nullptr, 0);
    if (!sent) {
        // Only a timeout gets a reply code of its own, which lets callers tell a slow server from
        // a request that was not sent.
        if (timedOut) {
            replyCode = REPLY_TIMEOUT;
            err = Gbk(u8"请求处理超时。");
        } else {
            err = Gbk(u8"请求发送失败。");
        }
        length = 0;
        return 0;
    }
    // Requests without an answer would distort the average, so only awaited ones count. Unsigned
    // subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
    if (wait)
        m_stats.Add(GetTickCountMs() - start);

    // Length and data are made to agree: a length without data, or data without a positive length,
    // becomes an empty reply.
    length = response.length > 0 && response.data ? response.length : 0;
    replyCode = static_cast<int>(response.Code());
    replyData = length > 0 ? std::move(response.data) : nullptr;
    // The server sent a text to show in place of an answer. It is copied into err before the data
    // is freed, and the call counts as failed, so callers never read the text as fields.
    if (replyCode == REPLY_SERVER_TEXT) {
        err = BodyReader(replyData.get(), static_cast<std::size_t>(length)).Text(0);
        replyData.reset();
        length = 0;
        return 0;
    }
    // This runs for every other code, success included, so a method with a text of its own must
    // set it after the call.
    GetRequestErrorText(err, replyCode);
    return 1;
}

// The common head fills bytes 0 to 15, so length must be at least 16 and a method's own fields
// start at offset 16 or later.
RequestBody CGameConnection::HeadBody(std::size_t length)
{
    RequestBody body(length);
    body.Word(0, m_app.GetUserId()).Word(4, m_app.GetRoomId()).Word(8, m_app.GetTableNo()).Word(12, m_app.GetChairNo());
    return body;
}

int CGameConnection::Call(std::string& err, int id, const RequestBody& body, int wait, Reply& reply)
{
    // CallServer does not set the code on each failure path; the 0 keeps a reused Reply from
    // showing an old one.
    reply.code = 0;
    // A copy is needed because CallServer overwrites the length with that of the reply.
    int length = body.Length();
    const int result = CallServer(err, id, length, body.Data(), reply.code, reply.data, wait);
    reply.length = length > 0 && reply.data ? static_cast<std::size_t>(length) : 0;
    return result;
}

// For requests whose answer nobody reads. The error text is dropped, and the result tells only
// whether the request was sent.
int CGameConnection::Post(int id, const RequestBody& body)
{
    std::string err;
    Reply reply;
    return Call(err, id, body, 0, reply);
}

// Shared by the start and random table requests. Only REPLY_OK is a success; the two silver codes
// show their prompt from the reply's data and still return 0, so the caller needs no message of
// its own for them.
int CGameConnection::StartReply(const Reply& reply)
{
    switch (reply.code) {
    case REPLY_OK:
        // The idle timer stops only once the server has accepted, so a refused start leaves it
        // running.
        if (AppUiLink* ui = m_app.GetUiLink())
            ui->StopIdleTimer();
        return 1;
    case 210090:
        m_app.PromptSilverTooLow(reply.data.get(), reply.length);
        return 0;
    case 210091:
        m_app.PromptSilverTooHigh(reply.data.get(), reply.length);
        return 0;
    default:
        return 0;
    }
}

int CGameConnection::CopyOkReply(std::string& text, const Reply& reply, unsigned char* out, std::size_t size)
{
    // REPLY_OK without data is no success here, since out would stay unfilled and the caller would
    // read whatever was in it.
    if (reply.code == REPLY_OK && reply.length > 0) {
        BodyReader(reply.data.get(), reply.length).CopyBytes(0, out, size);
        return 1;
    }
    GetOperationErrorText(text, reply.code);
    return 0;
}

// ---------------------------------------------------------------------------------------------------- builders

int CGameConnection::FillEnterInfo(EnterInfo* info)
{
    // Both fill methods depend on the own player already having a slot; without one they return 0
    // and leave info as it was.
    const PlayerSlot* own = OwnSlot(m_app);
    if (!own || !info)
        return 0;
    // The whole struct is sent as it lies in memory, so gaps and fields not set below must be zero
    // and not leftover stack bytes.
    std::memset(info, 0, sizeof *info);
    info->userId = own->userId;
    info->status = own->status;
    info->gameId = m_app.GetGameId();
    info->roomId = m_app.GetRoomId();
    info->tableNo = m_app.GetTableNo();
    info->chairNo = m_app.GetChairNo();
    GetMachineId(info->machineId);
    info->lookerOn = m_app.IsLookerOn();
    info->enterExtra = m_app.GetEnterExtra();
    info->roomEnterValue = m_app.GetRoomEnterValue();
    return 1;
}

int CGameConnection::FillPlayerInfo(PlayerInfo* info)
{
    const PlayerSlot* own = OwnSlot(m_app);
    if (!own || !info)
        return 0;
    CGameApp::PlayerToWire(*info, *own);
    return 1;
}

// Does nothing with the data. The pointer EnterGame passes lies in its local reply, so it is valid
// only during the call.
void CGameConnection::OnTableInfo(const void*, std::size_t) {}

int CGameConnection::EnterGame(std::string& text)
{
    EnterInfo enter{};
    if (!FillEnterInfo(&enter)) {
        text = Gbk(u8"对象不存在。");
        return 0;
    }
    // The player record is sent only in a leave-game room and follows directly behind EnterInfo.
    // Body size and offset both rest on this flag, so it is read once.
    const bool withPlayer = m_app.IsLeaveGameRoom() != 0;
    RequestBody body(withPlayer ? sizeof(EnterInfo) + sizeof(PlayerInfo) : sizeof(EnterInfo));
    body.Record(0, enter);
    if (withPlayer) {
        PlayerInfo player{};
        // The result can be ignored: FillEnterInfo has just found the same own slot that this call
        // needs.
        FillPlayerInfo(&player);
        body.Record(sizeof(EnterInfo), player);
    }
    Reply reply;
    if (!Call(text, REQ_ENTER_GAME, body, 1, reply))
        return 0;
    switch (reply.code) {
    case REPLY_ENTER_OK:
        if (AppUiLink* ui = m_app.GetUiLink())
            ui->InitIdleSeconds();
        // Table data in the reply means that a game is under way. A player then resumes it, while
        // a watcher merely sees it and is not marked as resuming. The flag is set before
        // OnTableInfo, so it already holds during that call.
        if (reply.length > 0) {
            m_app.SetResumingGame(m_app.IsLookerOn() ? 0 : 1);
            OnTableInfo(reply.data.get(), reply.length);
        } else {
            m_app.SetResumingGame(0);
        }
        return 1;
    // This code counts as entered as well; the reply carries the table's status in place of table
    // data.
    case REPLY_ENTER_RUNNING:
        m_app.ApplyTableStatus(reply.data.get(), reply.length);
        return 1;
    case 210087:
        text = Gbk(u8"进入游戏失败，请等待本局结果提交。");
        return 0;
    // text keeps what the call itself put there for the code.
    default:
        return 0;
    }
}

int CGameConnection::CheckVersion(std::string& text, int* major, int* minor)
{
    Reply reply;
    const int sent = Call(text, REQ_CHECK_VERSION, RequestBody(0), 1, reply);
    // After a failed call the reply is empty, so the reader covers zero bytes and the length check
    // below fails as well.
    const BodyReader fields(reply.data.get(), reply.length);
    // Both version words must be there; a shorter reply is as good as none.
    if (!sent || !fields.Has(0, 8)) {
        text = Gbk(u8"服务器繁忙，请稍候再试。");
        return 0;
    }
    const int serverMajor = fields.Word(0);
    const int serverMinor = fields.Word(4);
    const int ownMajor = m_app.GetOwnVersionMajor();
    const int ownMinor = m_app.GetOwnVersionMinor();
    // The major number decides before the minor one is looked at. With an own version of 2.5, a
    // server at 3.0 means that the client is too old, while one at 1.9 is taken as still being
    // updated.
    if (serverMajor > ownMajor) {
        text = Gbk(u8"您的游戏程序太旧了,必须下载新的程序才能玩游戏。");
        if (major)
            *major = serverMajor;
        return 0;
    }
    if (serverMajor < ownMajor) {
        text = Gbk(u8"服务正在更新中，请稍候再试。");
        return 0;
    }
    if (serverMinor > ownMinor) {
        text = Gbk(u8"您的游戏程序需要更新。");
        // major and minor are written only when the client is behind in that very number; in the
        // other outcomes the caller's values stay.
        if (minor)
            *minor = serverMinor;
        return 0;
    }
    if (serverMinor < ownMinor) {
        text = Gbk(u8"服务正在更新中，请稍候再试。");
        return 0;
    }
    return 1;
}

// The result is informative only: ConnectAtStartup goes on without the activity pages when this
// fails.
int CGameConnection::LoadActivityConfig()
{
    std::string text;
    Reply reply;
    if (!Call(text, REQ_ACTIVITY_CONFIG, RequestBody(0), 1, reply) || reply.length == 0)
        return 0;
    const BodyReader fields(reply.data.get(), reply.length);
    ActivityData& activity = m_app.Activity();
    activity.enabled = fields.Word(0) != 0 ? 1 : 0;
    const std::int32_t count = fields.Word(4);
    LogPrintf("ACTIVECONFIG count=[%d]", count);
    // The record has room for ten entries, and only those whose index the reply holds count; a piece missing from
    // the text counts as an empty one.
    const int n = fields.FitCount(count, offsetof(ActivityConfig, index), 4, ActivityConfig::kMaxEntries);
    const std::string pieceText = fields.Text(offsetof(ActivityConfig, text), sizeof(ActivityConfig::text));
    // The pieces are views into pieceText, which must therefore live and stay unchanged until the
    // loop is done.
    const std::vector<std::string_view> pieces = SplitPieces(pieceText);
    const int keys = static_cast<int>(activity.keys.size());
    for (int i = 0; i < n; ++i) {
        const int index = fields.Word(offsetof(ActivityConfig, index) + 4 * static_cast<std::size_t>(i));
        // Skipping drops the entry's piece too, because pieces go by i and not by accepted
        // entries. For indices 2, 9, 4 and the text "a|b|c", 9 is left out and 4 still gets "c".
        if (index < 0 || index >= keys)
            continue;
        activity.indices.push_back(index);
        const std::string_view piece =
            static_cast<std::size_t>(i) < pieces.size() ? pieces[static_cast<std::size_t>(i)] : std::string_view();
        // A repeated index keeps the page of its last entry, although indices lists it each time.
        activity.pages[index] = ParseActivityPiece(piece);
    }
    return 1;
}

int CGameConnection::QueryGameRunning()
{
    std::string text;
    Reply reply;
    if (!Call(text, REQ_QUERY_GAME_RUNNING, HeadBody(32), 1, reply))
        return 0;
    const BodyReader fields(reply.data.get(), reply.length);
    // The room's options are refreshed from any reply that holds them, whether or not a game is
    // running; a shorter reply leaves the old ones.
    if (fields.Has(0, 4))
        m_app.Room().optionsA = fields.Word(0);
    return reply.code == REPLY_GAME_RUNNING ? 1 : 0;
}

int CGameConnection::RequestTableData()
{
    std::string text;
    Reply reply;
    if (!Call(text, REQ_GET_TABLE_DATA, HeadBody(32), 1, reply) || reply.code != REPLY_OK || reply.length == 0)
        return 0;
    // At most the game state's own size, never the whole reply.
    const std::span<unsigned char> state = m_app.GetGameStartInfo();
    // An empty span means that there is nowhere to put the data; the request still counts as
    // successful.
    if (!state.empty())
        BodyReader(reply.data.get(), reply.length).CopyBytes(0, state.data(), state.size());
    return 1;
}

int CGameConnection::RequestStart(std::string& text)
{
    Reply reply;
    // Not waited for: 1 means that the request was sent, and a refusal by the server does not show
    // up here. RequestStartChecked is the variant that waits and acts on the answer.
    return Call(text, REQ_START, HeadBody(32), 0, reply);
}

int CGameConnection::RequestStartChecked(std::string& text)
{
    Reply reply;
    return Call(text, REQ_START_CHECKED, HeadBody(32), 1, reply) ? StartReply(reply) : 0;
}

int CGameConnection::RequestRandomTable(std::string& text)
{
    // Cleared before the local checks, so a refusal without any request returns 0 with an empty
    // text.
    text.clear();
    if (m_app.IsLookerOn() || !m_app.IsRandomTableRoom() || !m_app.IsTableSwitchRoom())
        return 0;
    Reply reply;
    return Call(text, REQ_RANDOM_TABLE, HeadBody(32), 1, reply) ? StartReply(reply) : 0;
}

int CGameConnection::ChangeTable(std::string& text)
{
    // A watcher's request ends here with text untouched, as it is cleared only afterwards.
    if (m_app.IsLookerOn())
        return 0;
    text.clear();
    Reply reply;
    if (!Call(text, REQ_CHANGE_TABLE, HeadBody(32), 1, reply))
        return 0;
    if (reply.code == REPLY_OK)
        return 1;
    if (reply.code == 210092) {
        text = Gbk(u8" <z=lk系统通知> <c=255>您的换桌操作过于频繁，请稍等片刻!\r\n");
        // The notice is put into the chat here as well as returned, so a caller that also appends
        // it would show it twice.
        m_app.AppendChatText(text);
    }
    return 0;
}

int CGameConnection::RequestSilverReward(std::string& text, int amount)
{
    if (amount < 0)
        return 0;
    text.clear();
    // This layout puts the game id second, unlike HeadBody, so the words are written one by one.
    // The 32 bytes of the machine id take offsets 28 to 59.
    RequestBody body(192);
    body.Word(0, m_app.GetUserId())
        .Word(4, m_app.GetGameId())
        .Word(8, m_app.GetRoomId())
        .Word(12, m_app.GetTableNo())
        .Word(16, m_app.GetChairNo())
        .Word(20, amount);
    PutMachineId(body, 28);
    Reply reply;
    if (!Call(text, REQ_SILVER_REWARD, body, 1, reply))
        return 0;
    const BodyReader fields(reply.data.get(), reply.length);
    switch (reply.code) {
    case REPLY_OK:
        return 1;
    case 10100:
        text = Gbk(u8"请求处理失败。");
        break;
    case 211425:
        // For this code the first word of the reply is the room's limit.
        text = AboveRoomMaximumText(fields.Word(0));
        break;
    case 60042:
        text = NoSilverHereText(m_app.GetWindowTitle());
        break;
    default:
        // Codes not named above get the server error text here, whereas the safe box methods use
        // the operation error text.
        GetServerErrorText(text, reply.code);
        break;
    }
    return 0;
}

// userId and chair name who leaves, and the own fields name who asks. When user 100 on chair 0
// sends this for user 200 on chair 2, someoneElse is 1, chairNo is 2, ownChair is 0 and ownUserId
// is 100.
int CGameConnection::SendLeave(std::string& err, int id, int userId, int chair, int wait, Reply& reply)
{
    LeaveBody leave{};
    leave.userId = userId;
    leave.roomId = m_app.GetRoomId();
    leave.tableNo = m_app.GetTableNo();
    leave.chairNo = chair;
    leave.someoneElse = userId != m_app.GetUserId() ? 1 : 0;
    leave.tableNo2 = m_app.GetTableNo();
    leave.ownChair = m_app.GetChairNo();
    leave.ownUserId = m_app.GetUserId();
    GetMachineId(leave.machineId);
    RequestBody body(sizeof leave);
    body.Record(0, leave);
    return Call(err, id, body, wait, reply);
}

int CGameConnection::LeaveTable(int userId, int chair)
{
    std::string text;
    Reply reply;
    // Not waited for, so the result says only that the request was sent.
    return SendLeave(text, REQ_LEAVE_TABLE, userId, chair, 0, reply);
}

// The result runs against that of the other requests: 1 means that the server gave one of three
// reasons to stay, with text to show. 0 covers agreement, any other code and a failed call alike.
int CGameConnection::LeaveGame(std::string& text, int userId, int chair)
{
    text.clear();
    Reply reply;
    if (!SendLeave(text, REQ_LEAVE_GAME, userId, chair, 1, reply))
        return 0;
    switch (reply.code) {
    case 210085:
        // The first word of the reply is the number of seconds still to wait.
        text = FillText(Gbk(u8"系统已经为您分配了随机桌位，\r\n\r\n必须再等 %d 秒钟才能离开。"),
                        {std::to_string(BodyReader(reply.data.get(), reply.length).Word(0))});
        return 1;
    case 210086:
        text = Gbk(u8"生命不息，战斗不止，请继续游戏。\r\n(如果有玩家长时间不活动，请您等待2分钟后再退出)");
        return 1;
    case 210087:
        text = Gbk(u8"离开游戏失败，请等待本局结果提交。");
        return 1;
    default:
        return 0;
    }
}

int CGameConnection::SendChat(int id, const std::string& text)
{
    // The machine id takes bytes 16 to 47 and the text starts at 48; 61 bytes and the NUL end at
    // 109, within the 128.
    RequestBody body = HeadBody(128);
    // At most 61 bytes of text, cut before a character that would not fit whole, and the NUL.
    PutMachineId(body, 16).Text(48, kChatTextBytes + 1, text);
    return Post(id, body);
}

int CGameConnection::SendChatToOthers(const std::string& text)
{
    return SendChat(REQ_CHAT_TO_OTHERS, text);
}
int CGameConnection::SendChatToAll(const std::string& text)
{
    return SendChat(REQ_CHAT_TO_ALL, text);
}

int CGameConnection::CallPlayer(int userId)
{
    RequestBody body = HeadBody(40);
    // The head names the caller, and these two words name the called player and that player's
    // chair.
    body.Word(16, userId).Word(20, m_app.GetPlayerChair(userId));
    return Post(REQ_CALL_PLAYER, body);
}

int CGameConnection::SendConcede(int value)
{
    RequestBody body = HeadBody(36);
    body.Word(16, value);
    return Post(REQ_CONCEDE, body);
}

int CGameConnection::ReportLatency()
{
    std::uint32_t average = 0;
    std::uint32_t longest = 0;
    // The figures come from the requests CallServer has timed. The report itself is posted without
    // waiting, so it adds no sample of its own.
    m_stats.TakeReport(&average, &longest);
    RequestBody body(16);
    body.Word(0, m_app.GetUserId())
        .Word(4, static_cast<std::int32_t>(average))
        .Word(8, static_cast<std::int32_t>(longest));
    return Post(REQ_LATENCY_REPORT, body);
}

int CGameConnection::SendLottery(int id)
{
    RequestBody body = HeadBody(428);
    // The name has 32 bytes at 28 to 59, and the machine id follows directly at 60.
    body.Text(28, 32, m_app.GetPlayerName(m_app.GetUserId()));
    PutMachineId(body, 60);
    Post(id, body);
    // Returned whatever became of the post, so it is no sign of delivery.
    return 1;
}

int CGameConnection::DrawLottery()
{
    return SendLottery(REQ_LOTTERY_DRAW);
}
int CGameConnection::DrawLottery2()
{
    return SendLottery(REQ_LOTTERY_DRAW_2);
}

int CGameConnection::GetReliefConfig(std::string& text, int value, unsigned char (&out)[124])
{
    text.clear();
    RequestBody body = HeadBody(320);
    body.Word(20, value);
    Reply reply;
    if (!Call(text, REQ_RELIEF_CONFIG, body, 1, reply) || reply.code != REPLY_OK || reply.length == 0)
        return 0;
    // At most the 124 bytes of out are copied, however long the reply is; on failure out is not
    // touched.
    BodyReader(reply.data.get(), reply.length).CopyBytes(0, out, sizeof out);
    return 1;
}

int CGameConnection::SendRelief(std::string& text, int id, int value, int kind, int* out)
{
    // Only the kinds 0 and 1 are sent. A refusal here leaves both text and out as the caller had
    // them.
    if (m_app.IsLookerOn() || (kind != 0 && kind != 1))
        return 0;
    text.clear();
    if (out)
        *out = 0;
    // The extended claim is longer by 32 bytes, the size of the machine id that it carries at
    // offset 72. Up to there both layouts are the same, so one method serves both.
    RequestBody body = HeadBody(id == REQ_RELIEF_CLAIM_EX ? 136 : 104);
    body.Text(16, 32, m_app.GetPlayerName(m_app.GetUserId())).Word(52, value).Word(56, kind);
    if (id == REQ_RELIEF_CLAIM_EX)
        PutMachineId(body, 72);
    Reply reply;
    if (!Call(text, id, body, 1, reply) || reply.code != REPLY_OK)
        return 0;
    // The first word of the reply goes to the caller only after REPLY_OK; in the failures above,
    // out stays 0.
    if (out)
        *out = BodyReader(reply.data.get(), reply.length).Word(0);
    return 1;
}

int CGameConnection::ClaimRelief(std::string& text, int value, int kind, int* out)
{
    return SendRelief(text, REQ_RELIEF_CLAIM, value, kind, out);
}

int CGameConnection::ClaimReliefEx(std::string& text, int value, int kind, int* out)
{
    return SendRelief(text, REQ_RELIEF_CLAIM_EX, value, kind, out);
}

// ---------------------------------------------------------------------------------------------------- safe box

RequestBody CGameConnection::SafeBoxOpenBody()
{
    RequestBody body(76);
    // Only user and game are named here: opening and querying, unlike a transfer, send no room,
    // table or chair.
    body.Word(0, m_app.GetUserId()).Word(4, m_app.GetGameId());
    PutMachineId(body, 12);
    return body;
}

// Shared by both transfers: saving passes direction 1 and an answer of 0, taking passes direction
// 2 and the answer to the protection question. Amount and direction are separate fields, so the
// amount carries no sign for the direction.
RequestBody CGameConnection::SafeBoxBody(int amount, int answer, int direction)
{
    SafeBoxTransfer transfer{};
    transfer.userId = m_app.GetUserId();
    transfer.gameId = m_app.GetGameId();
    transfer.roomId = m_app.GetRoomId();
    transfer.tableNo = m_app.GetTableNo();
    transfer.chairNo = m_app.GetChairNo();
    const PlayerSlot* seat = m_app.GetSeat(m_app.GetChairNo());
    // Without a seat the silver is sent as 0 and the request still goes out.
    transfer.seatSilver = seat ? seat->silver : 0;
    transfer.amount = amount;
    transfer.answer = answer;
    transfer.direction = direction;
    GetMachineId(transfer.machineId);
    RequestBody body(sizeof transfer);
    body.Record(0, transfer);
    return body;
}

int CGameConnection::OpenSafeBox(std::string& text, unsigned char (&out)[32])
{
    if (m_app.IsLookerOn())
        return 0;
    // A default for the failure; CallServer and CopyOkReply may replace it with a text for the
    // actual cause.
    text = Gbk(u8"保险箱打开失败。");
    Reply reply;
    if (!Call(text, REQ_SAFEBOX_OPEN, SafeBoxOpenBody(), 1, reply))
        return 0;
    return CopyOkReply(text, reply, out, sizeof out);
}

int CGameConnection::QuerySafeBox(std::string& text, unsigned char (&out)[24], int* replyCode)
{
    if (replyCode)
        *replyCode = 0;
    text.clear();
    Reply reply;
    const int sent = Call(text, REQ_SAFEBOX_QUERY, SafeBoxOpenBody(), 1, reply);
    // Passed on before the sent check, so the caller also learns the code of a failed exchange,
    // such as REPLY_TIMEOUT.
    if (replyCode)
        *replyCode = reply.code;
    if (!sent)
        return 0;
    return CopyOkReply(text, reply, out, sizeof out);
}

// amount is read for the request and may be written back: after code 60092 it holds what the
// server would allow. A null pointer sends 0.
int CGameConnection::SaveToSafeBox(std::string& text, int* amount, int* replyCode)
{
    if (replyCode)
        *replyCode = 0;
    if (!m_app.IsSafeBoxAllowed())
        return 0;
    text.clear();
    Reply reply;
    const int sent = Call(text, REQ_SAFEBOX_SAVE, SafeBoxBody(amount ? *amount : 0, 0, 1), 1, reply);
    if (replyCode)
        *replyCode = reply.code;
    if (!sent)
        return 0;
    const BodyReader fields(reply.data.get(), reply.length);
    switch (reply.code) {
    case REPLY_OK:
        return 1;
    case 60042:
    case 211422:
    case 211421:
        text = SafeBoxMoveRefusal(reply.code, m_app.GetWindowTitle());
        break;
    case 60005:
        text = Gbk(u8"您的划帐数额超过现在拥有的金额。");
        break;
    // The first word of the reply is the minimum the room demands; in the next two cases it is the
    // number of games or minutes still to play.
    case 211424:
        text = FillText(Gbk(u8"低于房间最低银子限制【%d两】。"), {std::to_string(fields.Word(0))});
        break;
    case 60070:
        text = FillText(Gbk(u8"很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 %d 局才能转出。"),
                        {std::to_string(fields.Word(0))});
        break;
    case 60071:
        text = FillText(Gbk(u8"很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 %d 分钟才能转出。"),
                        {std::to_string(fields.Word(0))});
        break;
    case 60092: {
        // The second word is what must stay behind, so 5000 and 2000 allow 3000. The subtraction
        // is done in 64 bits because two 32-bit values can differ by more than an int holds, and
        // ToInt then clamps the result.
        const int allowed = ToInt(static_cast<long long>(fields.Word(0)) - fields.Word(4));
        text = FillText(Gbk(u8"很抱歉，由于您在初次进入游戏房间时获赠了银两,系统只允许你转出%d两。(至少保留%d两)"),
                        {std::to_string(allowed), std::to_string(fields.Word(4))});
        // The caller can offer this amount for another try; in no other case is it changed.
        if (amount)
            *amount = allowed;
        break;
    }
    default:
        GetOperationErrorText(text, reply.code);
        break;
    }
    return 0;
}

int CGameConnection::TakeFromSafeBox(std::string& text, int amount, int answer)
{
    if (!m_app.IsSafeBoxAllowed())
        return 0;
    text.clear();
    Reply reply;
    if (!Call(text, REQ_SAFEBOX_TAKE, SafeBoxBody(amount, answer, 2), 1, reply))
        return 0;
    const BodyReader fields(reply.data.get(), reply.length);
    switch (reply.code) {
    case REPLY_OK:
        // Unlike saving, taking sets a text on success too, so a text that is not empty does not
        // mean failure.
        text = Gbk(u8"银子已经成功划入您指定的游戏。");
        return 1;
    case 60042:
    case 211422:
    case 211421:
        text = SafeBoxMoveRefusal(reply.code, m_app.GetWindowTitle());
        break;
    case 60005:
        text = Gbk(u8"您的保险箱里的银子不够。");
        break;
    case 1011:
        text = Gbk(u8"保护密码计算结果错误。");
        break;
    case 211425:
        text = AboveRoomMaximumText(fields.Word(0));
        break;
    case 60029:
        text = Gbk(u8"由于您连续的保护密码计算结果错误,系统禁止您在这段时间内取银子。");
        break;
    case 60086: {
        // The daily limit comes as two 32-bit words, the amount already moved and then the limit.
        // With 4000 moved of 10000 the text offers 6000 more; with 10000 or more moved, the other
        // text says that the day is used up.
        const long long moved = fields.Word(0);
        const long long limit = fields.Word(4);
        const long long remaining = limit - moved;
        if (remaining > 0)
            text = FillText(Gbk(u8"系统限定每日划入【%s】不能超过%d两，\r\n今天您最多还可以划入%d两。"),
                            {m_app.GetWindowTitle(), std::to_string(limit), std::to_string(ToInt(remaining))});
        else
            text = FillText(Gbk(u8"系统限定每日划入【%s】不能超过%d两，\r\n今天您已经超限，到明天才能划银。"),
                            {m_app.GetWindowTitle(), std::to_string(limit)});
        break;
    }
    case 60095: {
        // The monthly figures are 64 bits wide, so the limit starts at offset 8, not 4. Their
        // difference could overflow even 64 bits, which is why Difference saturates it.
        const long long moved = fields.Int64(0);
        const long long limit = fields.Int64(8);
        const long long remaining = Difference(limit, moved);
        if (remaining > 0)
            text = FillText(Gbk(u8"系统限定每月划入游戏总额不能超过%I64d两，\r\n本月您最多还可以划入%I64d两。"),
                            {std::to_string(limit), std::to_string(remaining)});
        else
            text = FillText(Gbk(u8"系统限定每月划入游戏不能超过%I64d两，\r\n本月您已经超限，到下个月才能划银。"),
                            {std::to_string(limit)});
        break;
    }
    default:
        // Codes without a text of their own get the general operation error text, and the result
        // is 0 as for the named refusals.
        GetOperationErrorText(text, reply.code);
        break;
    }
    return 0;
}
