// CNetSocket against the independent Python game server (tests/peer/gameserver.py) on 127.0.0.1.
#include "PeerProcess.h"
#include "platform/Resolver.h"
#include "platform/Socket.h"
#include "platform/ThreadQueue.h"
#include "transport/CNetSocket.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {
// Sixteen bytes, matching the 128 bits passed to SetCodec.
const std::uint8_t kKey[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
const char kGreeting[] = "Hello! Play Gateway.";  // sent with its NUL: 21 bytes

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so setting the system time during a test cannot bend the measured spans.
// The result is cut down to whole milliseconds.
long MsSince(Clock::time_point t)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// The framework's socket: no key at construction, CRC on, chunks of 4000; then the AES key.
struct GameSocket : CNetSocket {
    // With enc 0 the socket sends its requests through a stored cipher layer instead of AES, which
    // makes encoded sizes easy to predict.
    explicit GameSocket(std::uint32_t enc = CODEC_AES) : CNetSocket({}, 1, 4000) { SetCodec({kKey, 128, enc, 0}); }
};

// A copy of what a test compares, detached from the message buffers. Next fills all three fields;
// Request fills code and data and leaves context alone.
struct Received {
    MsgContext context;
    std::uint32_t code = 0;
    std::string data;
};

// Holds the server process and the queue that receives notifications. A test declares its sockets
// as locals, so they are destroyed before these members, and a socket's thread does not outlive
// the queue it posts to. StartServer has to come before Connect, which needs the server's port.
class NetSocketPeer : public ::testing::Test
{
protected:
    void SetUp() override { SetResolverHook(ResolveLoopbackOnly); }
    void TearDown() override { SetResolverHook({}); }

    // A failing ASSERT here returns from this helper only; the calling test goes on and fails at
    // its next step.
    void StartServer(const std::string& script) { ASSERT_TRUE(peer.Start("tests/peer/gameserver.py", script)); }

    // Returns 1 when connected and 0 on failure. The 10 is the connect time-out in seconds, and
    // the empty braces leave the notify window unset so that messages go to `queue`. With mode 1
    // no greeting is sent, and firstDataWaitMs limits the wait for the peer's first bytes.
    int Connect(CNetSocket& s, int mode = 0, int firstDataWaitMs = 10000)
    {
        return s.Create("127.0.0.1", peer.Port(), 10, {}, queue.GetId(), mode, kGreeting, sizeof kGreeting,
                        firstDataWaitMs, 0);
    }

    // One request; the reply's code and data in *reply.
    int Request(CNetSocket& s, std::uint32_t code, const std::string& data, Received* reply, int* timedOut,
                int timeoutMs = 5000, bool wait = true)
    {
        MsgContext context;
        context.socket = s.GetSocket();
        // This flag decides whether SendRequest waits for an answer; with 0 it returns once the
        // request is sent.
        context.responseWanted = wait ? 1 : 0;
        NetMessage request;
        request.SetCode(code);
        request.SetData(data.data(), static_cast<std::int32_t>(data.size()));
        NetMessage response;
        const int r = s.SendRequest(&context, &request, &response, timedOut, timeoutMs, 0, 0, 1, "", 0);
        // The reply is copied even when the request failed, so check the result before relying on
        // it. A response without a buffer gives an empty string.
        if (reply) {
            reply->code = response.Code();
            reply->data.assign(reinterpret_cast<const char*>(response.data.get()),
                               response.data ? static_cast<std::size_t>(response.length) : 0);
        }
        return r;
    }

    // The next message posted to the test's queue, waiting up to timeoutMs.
    bool Next(Received* out, int timeoutMs = 5000)
    {
        ThreadMessage m;
        // On a time-out *out keeps its former contents. The fault test relies on that to see the
        // last code received.
        if (!queue.WaitMessage(m, timeoutMs))
            return false;
        EXPECT_EQ(m.message, WM_NETMESSAGE);
        auto* post = dynamic_cast<NetMessagePost*>(m.data.get());
        if (!post)
            return false;
        out->context = post->context;
        out->code = post->message.Code();
        // The bytes are copied because `m` owns the posted message and frees it when this method
        // returns.
        out->data.assign(reinterpret_cast<const char*>(post->message.data.get()),
                         post->message.data ? static_cast<std::size_t>(post->message.length) : 0);
        return true;
    }

    // Codes of everything posted within waitMs.
    std::vector<std::uint32_t> Drain(int waitMs)
    {
        std::vector<std::uint32_t> codes;
        Received r;
        // The wait starts again after each message, so Drain returns after waitMs of silence and
        // not after waitMs in total. Drain(0) takes just what is already queued.
        while (Next(&r, waitMs))
            codes.push_back(r.code);
        return codes;
    }

    PeerProcess peer;
    ThreadQueue queue;
};

// Whether Nagle's algorithm is off on the descriptor.
bool NoDelayOn(int fd)
{
    // A failing getsockopt also counts as "not on".
    int on = 0;
    socklen_t length = sizeof on;
    return getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, &length) == 0 && on != 0;
}
}  // namespace

TEST_F(NetSocketPeer, AwaitedRequestsAreAnsweredWithIdsAndSequencesPerConnection)
{
    StartServer(R"({"replies": {"201001": {"code": 10, "data_text": "version ok"}},
                    "default_reply": {"code": 10, "echo": true}})");
    GameSocket s;
    // Id 0 means "no connection"; Close and a failed Create lead back to it.
    EXPECT_EQ(s.GetConnectionId(), 0u);
    ASSERT_EQ(Connect(s), 1);
    const std::uint32_t first = s.GetConnectionId();
    EXPECT_NE(first, 0u);
    // The hex text is the 21 greeting bytes, ending in 00 for the NUL that sizeof includes.
    EXPECT_TRUE(peer.WaitFor({"\"event\":\"greeting\"", "\"ok\":true", "\"hex\":\"48656c6c6f2120506c617920476174657761792e00\""}));
    Received reply;
    int timedOut = -1;
    ASSERT_EQ(Request(s, 201001, "", &reply, &timedOut), 1);
    EXPECT_EQ(timedOut, 0);
    EXPECT_EQ(reply.code, 10u);
    EXPECT_EQ(reply.data, "version ok");
    ASSERT_EQ(Request(s, 201005, "echo me", &reply, &timedOut), 1);
    EXPECT_EQ(reply.data, "echo me");
    // The comma after the sequence number belongs to the pattern: without it, "seq":1 would also
    // match 10 or 12.
    EXPECT_TRUE(peer.WaitFor({"\"event\":\"packet\"", "\"conn\":1", "\"id\":1", "\"seq\":1,", "\"crc_flag\":1",
                              "\"kind\":1", "\"wanted\":1"}));
    EXPECT_TRUE(peer.WaitFor({"\"event\":\"packet\"", "\"conn\":1", "\"id\":2", "\"seq\":2,"}));
    EXPECT_TRUE(peer.WaitFor({"\"event\":\"message\"", "\"code\":201005", "\"conn\":1", "\"id\":2"}));

    s.Close();
    EXPECT_EQ(s.GetConnectionId(), 0u);
    ASSERT_EQ(Connect(s), 1);
    EXPECT_EQ(s.GetConnectionId(), first + 1);  // counting up, so older messages can be told apart
    ASSERT_EQ(Request(s, 201001, "", &reply, &timedOut), 1);
    // A new connection numbers its messages and packets from 1 again.
    EXPECT_TRUE(peer.WaitFor({"\"event\":\"packet\"", "\"conn\":2", "\"id\":1", "\"seq\":1,"}));
    EXPECT_TRUE(Drain(100).empty());  // responses never reach the notify thread
}

TEST_F(NetSocketPeer, CompressedAndStoredRepliesAreDecoded)
{
    // The replies are keyed by request code, one for each form of compression. Reply 3 has both
    // layers stored although the client is set to AES, so a reply is decoded by what its own
    // layers say and not by the client's codec. Fill 66 is the letter 'B'.
    StartServer(R"({"replies": {
        "1": {"code": 10, "compress": "zlib", "data_len": 30000, "fill": 66},
        "2": {"code": 11, "compress": "zlib_finished", "data_text": "finished stream"},
        "3": {"code": 12, "compress": "stored", "encrypt": "stored", "data_text": "in the clear"}}})");
    GameSocket s;
    ASSERT_EQ(Connect(s), 1);
    Received reply;
    int timedOut = 0;
    ASSERT_EQ(Request(s, 1, "", &reply, &timedOut), 1);
    EXPECT_EQ(reply.code, 10u);
    EXPECT_EQ(reply.data, std::string(30000, 'B'));
    ASSERT_EQ(Request(s, 2, "", &reply, &timedOut), 1);
    EXPECT_EQ(reply.data, "finished stream");
    ASSERT_EQ(Request(s, 3, "", &reply, &timedOut), 1);
    EXPECT_EQ(reply.code, 12u);
    EXPECT_EQ(reply.data, "in the clear");
}

TEST_F(NetSocketPeer, FragmentationAt8000And8001BytesBothWays)
{
    // Stored cipher layers make the encoded size 68 + data bytes: 7932 and 7933 give 8000 and 8001.
    StartServer(R"({"replies": {
        "8000": {"code": 10, "encrypt": "stored", "data_len": 7932},
        "8001": {"code": 10, "encrypt": "stored", "data_len": 7933}}})");
    // Codec 0 gives the client's requests the same 68 bytes of overhead as the server's replies,
    // so one pair of sizes tests both directions.
    GameSocket s(0);
    ASSERT_EQ(Connect(s), 1);
    Received reply;
    int timedOut = 0;
    ASSERT_EQ(Request(s, 8000, std::string(7932, 'x'), &reply, &timedOut), 1);
    EXPECT_EQ(reply.data.size(), 7932u);
    ASSERT_EQ(Request(s, 8001, std::string(7933, 'y'), &reply, &timedOut), 1);
    EXPECT_EQ(reply.data.size(), 7933u);
    std::size_t at = 0;
    // With chunks of 4000, 8000 bytes fill exactly two packets and 8001 need a third. The sequence
    // numbers run on across messages, so the first message takes 1 and 2 and the second 3 to 5.
    EXPECT_TRUE(peer.WaitFor({"\"event\":\"message\"", "\"code\":8000", "\"frags\":2", "\"seqs\":[1,2]"}, 5000, &at));
    EXPECT_TRUE(peer.WaitFor({"\"event\":\"message\"", "\"code\":8001", "\"frags\":3", "\"seqs\":[3,4,5]"}));
    // The third fragment carries the one byte left over: 8001 - 2 x 4000 = 1.
    EXPECT_TRUE(peer.WaitFor({"\"event\":\"packet\"", "\"frag\":3", "\"last\":1", "\"n\":1,"}));
    EXPECT_TRUE(peer.WaitFor({"\"event\":\"sent\"", "\"bytes\":8120", "\"packets\":2"}));  // 8000 + 2 x 60
    // 8001 + 3 x 60 = 8181.
    EXPECT_TRUE(peer.WaitFor({"\"event\":\"sent\"", "\"bytes\":8181", "\"packets\":3"}));
}

TEST_F(NetSocketPeer, NotificationsArriveInOrderWithTheirContext)
{
    // The 9000-byte message needs several packets on the wire unless compression shrinks it, yet
    // it must keep its place between the two short ones. Without a "fill" the server repeats the
    // letter 'A'.
    StartServer(R"({"on_connect": [
        {"op": "send", "code": 300001, "data_text": "one"},
        {"op": "send", "code": 300002, "data_len": 9000, "compress": "zlib"},
        {"op": "send", "code": 300003, "data_text": "three", "wanted": 1}]})");
    GameSocket s;
    ASSERT_EQ(Connect(s), 1);
    Received r;
    ASSERT_TRUE(Next(&r));
    EXPECT_EQ(r.code, 300001u);
    EXPECT_EQ(r.data, "one");
    EXPECT_EQ(r.context.messageId, 1u);
    EXPECT_EQ(r.context.connectionId, s.GetConnectionId());
    EXPECT_EQ(r.context.socket, s.GetSocket());
    ASSERT_TRUE(Next(&r));
    EXPECT_EQ(r.code, 300002u);
    EXPECT_EQ(r.data, std::string(9000, 'A'));
    EXPECT_EQ(r.context.messageId, 2u);
    ASSERT_TRUE(Next(&r));
    EXPECT_EQ(r.code, 300003u);
    EXPECT_EQ(r.context.messageId, 3u);
    EXPECT_EQ(r.context.responseWanted, 1u);
    // A notification pushed later through the server's control channel.
    ASSERT_TRUE(peer.Control(R"({"conn": "last", "actions": [{"code": 300004, "data_text": "pushed"}]})"));
    ASSERT_TRUE(Next(&r));
    EXPECT_EQ(r.code, 300004u);
    EXPECT_EQ(r.data, "pushed");
    // The pushed message continues the connection's count after the three sent on connecting.
    EXPECT_EQ(r.context.messageId, 4u);
}

TEST_F(NetSocketPeer, ALateReplyNeverAnswersANewerRequest)
{
    // Request 1 gives up before its answer, which arrives before request 2 goes out; request 3 gives up too,
    // and its answer arrives while request 4 waits. Each request must get its own answer.
    StartServer(R"({"replies": {"7": [
        {"code": 10, "data_text": "answer 1", "delay_ms": 600},
        {"code": 10, "data_text": "answer 2"},
        {"code": 10, "data_text": "answer 3", "delay_ms": 900},
        {"code": 10, "data_text": "answer 4", "delay_ms": 1500}]}})");
    GameSocket s;
    ASSERT_EQ(Connect(s), 1);
    Received reply;
    int timedOut = 0;
    // This wait ends after 200 ms, while the answer is sent after 600 ms.
    EXPECT_EQ(Request(s, 7, "", &reply, &timedOut, 200), 0);
    EXPECT_EQ(timedOut, 1);
    // Kind 2 marks a response. Waiting for the server's record of it ensures that answer 1 is
    // already on its way before request 2 goes out.
    ASSERT_TRUE(peer.WaitFor({"\"event\":\"sent\"", "\"id\":1", "\"kind\":2"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the late answer reaches the client
    ASSERT_EQ(Request(s, 7, "", &reply, &timedOut), 1);
    EXPECT_EQ(reply.data, "answer 2");
    EXPECT_EQ(Request(s, 7, "", &reply, &timedOut, 200), 0);
    EXPECT_EQ(timedOut, 1);
    // Answer 3 is due 900 ms after its request, which gave up after 200 ms, so it arrives roughly
    // 700 ms into this wait and must not end it.
    ASSERT_EQ(Request(s, 7, "", &reply, &timedOut, 5000), 1);  // answer 3 comes during this wait
    EXPECT_EQ(reply.data, "answer 4");
    EXPECT_TRUE(Drain(100).empty());  // no error: a lower id is ignored
}

// Each case gets its own connection, on which the server sends one fault and then message 999.
// What arrives before 999 shows whether the fault was reported, dropped in silence or tolerated.
// Damage to a packet itself is reported. Missing or misordered fragments and undecodable layers
// lose their message without an error, but inflating beyond the size limit is reported.
TEST_F(NetSocketPeer, FaultsThatFailTheConnectionAndFaultsThatAreIgnored)
{
    struct Case {
        const char* what;
        const char* actions;  // JSON list of the server's actions on connecting
        bool error;
        std::vector<std::uint32_t> delivered;  // before the closing notification 999
    };
    // The length word L is the chunk size plus 56. So 56 would mean an empty chunk, and 4057 is
    // one more than a full chunk gives (4000 + 56). With CRC flag 0 the CRC word is not checked,
    // so the odd value there does no harm.
    const std::vector<Case> cases = {
        {"bad CRC", R"([{"code": 1, "bad_crc": true}])", true, {}},
        {"length 24", R"([{"code": 1, "length": 24}])", true, {}},
        {"length 56", R"([{"code": 1, "length": 56}])", true, {}},
        {"length chunk size + 57", R"([{"code": 1, "length": 4057}])", true, {}},
        {"kind 3", R"([{"code": 1, "kind_word": 3}])", true, {}},
        {"message id 0", R"([{"code": 1, "msg_id": 0}])", true, {}},
        {"fragment 0", R"([{"code": 1, "frag_numbers": [0]}])", true, {}},
        {"chunk word other than L - 56", R"([{"code": 1, "chunk_word": 3}])", true, {}},
        {"flipped chunk byte", R"([{"code": 1, "flip_byte": 80}])", true, {}},
        {"unexpected response", R"([{"code": 1, "kind": 2, "id": 5}])", true, {}},
        {"CRC flag 0 with a CRC word", R"([{"code": 1, "crc": false, "crc_word": 305419896}])", false, {1}},
        {"fragment gap", R"([{"code": 2, "data_len": 9000, "frag_numbers": [1, 3, 4]}])", false, {}},
        {"fragment 2 first", R"([{"code": 2, "data_len": 9000, "order": [1, 2]}])", false, {}},
        {"new first fragment during a message",
         R"([{"code": 2, "data_len": 9000, "order": [0]}, {"code": 3}])", false, {3}},
        {"truncated layer header", R"([{"code": 1, "truncate_layer": 12}])", false, {}},
        {"cipher input length beyond its blocks", R"([{"code": 1, "cipher_input_len": 4000}])", false, {}},
        {"corrupt zlib data", R"([{"code": 1, "compress": "zlib_corrupt", "data_len": 500}])", false, {}},
        {"inflated beyond 16 MiB", R"([{"code": 1, "compress": "zlib", "data_len": 17000000}])", true, {}},
        {"packet split across writes", R"([{"code": 4, "writes": "split", "split_at": [2, 30, 61]}])", false, {4}},
        {"two packets in one write", R"([{"op": "batch", "actions": [{"code": 5}, {"code": 6}]}])", false, {5, 6}},
    };
    // The server serves the list in order, one entry per connection. The loop below must therefore
    // connect exactly once for each case, or the later cases would meet the wrong script.
    std::string script = R"({"connections": [)";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::string actions = cases[i].actions;
        // Inserts before the closing bracket of the list: [{"code": 1}] becomes [{"code": 1},
        // {sleep 100 ms}, {"code": 999}]. The pause keeps 999 out of the write that carried the
        // fault.
        actions.insert(actions.size() - 1, R"(, {"op": "sleep", "ms": 100}, {"code": 999})");
        script += (i ? "," : "") + actions;
    }
    script += "]}";
    StartServer(script);
    GameSocket s;
    for (const auto& c : cases) {
        ASSERT_EQ(Connect(s), 1) << c.what;
        std::vector<std::uint32_t> got;
        bool error = false;
        Received r;
        // The case's text steers the test: names starting with "length" are the ones after which
        // the receiver cannot find the next packet. Renaming such a case changes what is expected
        // of it.
        const bool framing = std::string(c.what).rfind("length", 0) == 0;
        // For a bad length 999 does not come, so the loop ends after 500 ms of silence, with `r`
        // still holding the error received last.
        while (Next(&r, framing ? 500 : 3000) && r.code != 999) {
            if (r.code == NET_EVENT_ERROR)
                error = true;
            else
                got.push_back(r.code);
        }
        EXPECT_EQ(r.code, framing ? NET_EVENT_ERROR : 999u)
            << c.what << ": after a bad length nothing more is cut";
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_EQ(got, c.delivered) << c.what;
        s.Close();
        // Removes what is left in the queue so that the next case does not take it for its own.
        Drain(0);
    }
}

TEST_F(NetSocketPeer, PeerCloseIsReportedOnceAfterEveryByteReceived)
{
    // The three messages go out in one batch directly before the close, so the client can meet the
    // end of the stream while messages still wait in its buffer. They must all be delivered before
    // the close is reported, and the 700 ms of silence would reveal a second report.
    StartServer(R"({"on_connect": [
        {"op": "batch", "actions": [{"code": 11}, {"code": 12, "data_len": 9000}, {"code": 13}]},
        {"op": "close"}]})");
    GameSocket s;
    ASSERT_EQ(Connect(s), 1);
    EXPECT_EQ(Drain(700), (std::vector<std::uint32_t>{11, 12, 13, NET_EVENT_CLOSED}));
}

TEST_F(NetSocketPeer, ResetIsReportedAsAnError)
{
    // The pause lets message 21 be read first, because a reset can discard data that the receiver
    // has not yet read.
    StartServer(R"({"on_connect": [{"code": 21}, {"op": "sleep", "ms": 100}, {"op": "reset"}]})");
    GameSocket s;
    ASSERT_EQ(Connect(s), 1);
    EXPECT_EQ(Drain(700), (std::vector<std::uint32_t>{21, NET_EVENT_ERROR}));
    int timedOut = 0;
    EXPECT_EQ(Request(s, 1, "", nullptr, &timedOut, 500), 0);
}

TEST_F(NetSocketPeer, TimeOutAndCloseFromAnotherThreadEndTheWait)
{
    // A null default reply keeps the server silent, so just a time-out or Close can end the waits
    // here.
    StartServer(R"({"default_reply": null})");
    GameSocket s;
    ASSERT_EQ(Connect(s), 1);
    int timedOut = 0;
    auto start = Clock::now();
    EXPECT_EQ(Request(s, 1, "", nullptr, &timedOut, 1000), 0);
    EXPECT_EQ(timedOut, 1);
    EXPECT_GE(MsSince(start), 950);

    std::thread closer([&] {
        // Gives the main thread time to enter its wait, so that Close interrupts a waiting
        // request.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        s.Close();
    });
    start = Clock::now();
    timedOut = 0;
    EXPECT_EQ(Request(s, 2, "", nullptr, &timedOut, 20000), 0);
    // A wait ended by the socket's own Close counts as timed out. One ended by the peer does not,
    // as APeerThatGoesAwayEndsTheWaitingRequestAtOnce shows.
    EXPECT_EQ(timedOut, 1);
    EXPECT_LT(MsSince(start), 10000);  // ended by Close, long before its time-out
    closer.join();
    EXPECT_EQ(s.GetConnectionId(), 0u);
    EXPECT_EQ(Request(s, 3, "", nullptr, &timedOut, 100), 0);  // refused once closed
    // The variable was 1 from the request before, so this also shows that a refused request writes
    // it.
    EXPECT_EQ(timedOut, 0);
    s.Close();  // twice is harmless
}

TEST_F(NetSocketPeer, RequestsWithoutWaitingReturnAtOnce)
{
    StartServer(R"({"default_reply": {"code": 10, "delay_ms": 3000}})");
    GameSocket s;
    ASSERT_EQ(Connect(s), 1);
    int timedOut = -1;
    const auto start = Clock::now();
    EXPECT_EQ(Request(s, 55, "fire and forget", nullptr, &timedOut, 5000, false), 1);
    EXPECT_EQ(timedOut, 0);
    // The reply is held back for 3000 ms, so returning within 2000 ms proves that nobody waited
    // for it.
    EXPECT_LT(MsSince(start), 2000);
    EXPECT_TRUE(peer.WaitFor({"\"event\":\"message\"", "\"code\":55", "\"wanted\":0"}));
}

TEST_F(NetSocketPeer, ConnectFailuresLeaveTheSocketClosed)
{
    std::uint16_t port = 0;
    // Port 0 lets the system choose a free port. Closing the listener again leaves a port number
    // on which a connect is refused.
    int listener = ListenLoopback(0, &port);
    ASSERT_GE(listener, 0);
    CloseSocket(listener);  // nothing listens on `port` now
    GameSocket s;
    EXPECT_EQ(s.Create("127.0.0.1", port, 10, {}, queue.GetId(), 0, kGreeting, sizeof kGreeting, 1000, 0), 0);
    EXPECT_EQ(s.GetConnectionId(), 0u);
    EXPECT_EQ(s.GetSocket(), kInvalidSocket);
    EXPECT_EQ(s.Create("game.example", 4000, 10, {}, queue.GetId(), 0, kGreeting, sizeof kGreeting, 1000, 0), 0);
    // 4000 is the largest chunk size accepted, as the other tests use it. The server runs from
    // here on, so the two failures below come from the chunk size and not from a refused connect.
    CNetSocket badChunk({kKey, 128, CODEC_AES, 0}, 1, 4001);
    StartServer("{}");
    EXPECT_EQ(badChunk.Create("127.0.0.1", peer.Port(), 10, {}, queue.GetId(), 0, kGreeting, sizeof kGreeting, 1000,
                              0),
              0);
    CNetSocket zeroChunk({kKey, 128, CODEC_AES, 0}, 1, 0);
    EXPECT_EQ(zeroChunk.Create("127.0.0.1", peer.Port(), 10, {}, queue.GetId(), 0, kGreeting, sizeof kGreeting,
                               1000, 0),
              0);
    // A failed Create reports through its result alone and posts nothing.
    EXPECT_TRUE(Drain(50).empty());
}

TEST_F(NetSocketPeer, ConnectHonoursItsTimeOut)
{
    // A listener whose backlog is full and that never accepts: a further connect stays pending.
    std::uint16_t port = 0;
    int listener = ListenLoopback(0, &port, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in a{};
    MakeIPv4Address("127.0.0.1", port, &a);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        // Some of these connects may succeed and fill the backlog while others stay pending.
        // Either will do, so the results are not looked at; the sockets are kept open to hold
        // their places.
        fillers.push_back(CreateTcpSocket());
        ConnectWithTimeout(fillers.back(), a, 200);
    }
    // Finds out whether the kernel really leaves a further connect pending. If it does not, the
    // time-out cannot be tested and the test is skipped.
    int probe = CreateTcpSocket();
    const bool pending = ConnectWithTimeout(probe, a, 300) == ETIMEDOUT;
    CloseSocket(probe);
    if (pending) {
        GameSocket s;
        const auto start = Clock::now();
        // The time-out is 1 second here, and the bounds leave room for coarse timers and a loaded
        // machine.
        EXPECT_EQ(s.Create("127.0.0.1", port, 1, {}, queue.GetId(), 0, kGreeting, sizeof kGreeting, 1000, 0), 0);
        EXPECT_GE(MsSince(start), 900);
        EXPECT_LT(MsSince(start), 5000);
    }
    for (int& f : fillers)
        CloseSocket(f);
    // Everything is closed before the skip, because GTEST_SKIP returns from the test.
    CloseSocket(listener);
    if (!pending)
        GTEST_SKIP() << "the kernel accepted beyond the backlog; no pending connect could be made";
}

TEST_F(NetSocketPeer, AttachTakesOverAConnectedSocketAndClosesIt)
{
    StartServer(R"({"default_reply": {"code": 10, "data_text": "attached"}})");
    int fd = CreateTcpSocket();
    sockaddr_in a{};
    MakeIPv4Address("127.0.0.1", static_cast<std::uint16_t>(peer.Port()), &a);
    ASSERT_EQ(ConnectWithTimeout(fd, a, 2000), 0);
    GameSocket s;
    // From here on the socket object owns fd, so the test must not close it itself.
    ASSERT_EQ(s.Attach(fd, {}, queue.GetId(), 0, kGreeting, sizeof kGreeting, 10000, "", 0, 5), 1);
    EXPECT_EQ(s.GetSocket(), fd);
    EXPECT_TRUE(peer.WaitFor({"\"event\":\"greeting\"", "\"ok\":true"}));
    Received reply;
    int timedOut = 0;
    ASSERT_EQ(Request(s, 9, "", &reply, &timedOut), 1);
    EXPECT_EQ(reply.data, "attached");
    s.Close();
    // fcntl fails on a closed descriptor. Nothing may open a descriptor between Close and this
    // check, since the system would hand out the same number again.
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);  // closed by the socket object, exactly once
    EXPECT_TRUE(peer.WaitFor({"\"event\":\"eof\""}));
}

TEST_F(NetSocketPeer, ModeOneWaitsForThePeersFirstDataInsteadOfGreeting)
{
    // The first connection sends five raw bytes, which are no valid packet. They count as the
    // handshake: Connect succeeds and nothing is posted. Read as packets they would cause an
    // error.
    StartServer(R"({"expect_greeting": false, "connections": [[{"op": "raw", "hex": "0102030405"}], []]})");
    GameSocket s;
    ASSERT_EQ(Connect(s, 1, 3000), 1);
    EXPECT_TRUE(Drain(200).empty());  // the first batch was taken as the peer's handshake
    s.Close();
    const auto start = Clock::now();
    // With no first data within 300 ms the connect fails, though the TCP connection itself was
    // made.
    EXPECT_EQ(Connect(s, 1, 300), 0);  // the second connection stays silent
    EXPECT_LT(MsSince(start), 3000);
    EXPECT_EQ(s.GetConnectionId(), 0u);
}

TEST_F(NetSocketPeer, APartialPacketMarksTheConnectionBroken)
{
    // A link that takes half of a packet and then fails, as when the peer goes away in the middle of a send.
    struct HalfSender : GameSocket {
        int SendBytes(int socket, const std::uint8_t* bytes, std::uint32_t length) override
        {
            ++calls;
            // The first packet of the 9000-byte request has 4000 + 60 = 4060 bytes, so 2030 of
            // them go out and the peer is left with a broken packet.
            if (calls == 3)  // 1: greeting, 2: the first request, 3: the second request's first packet
                return CNetSocket::SendBytes(socket, bytes, length / 2);
            if (calls > 3) {
                // The caller tells a full socket from a dead one by errno, so it has to be set to
                // something other than EAGAIN.
                errno = EPIPE;
                return -1;
            }
            return CNetSocket::SendBytes(socket, bytes, length);
        }
        int calls = 0;
    };
    StartServer(R"({"default_reply": null})");
    HalfSender s;
    ASSERT_EQ(Connect(s), 1);
    int timedOut = 0;
    EXPECT_EQ(Request(s, 1, "whole", nullptr, &timedOut, 1000, false), 1);
    EXPECT_EQ(Request(s, 2, std::string(9000, 'p'), nullptr, &timedOut, 1000, false), 0);
    // Request 3 must leave this count unchanged: bytes sent after half a packet would be read by
    // the peer as the rest of it.
    const int callsAfterBreak = s.calls;
    EXPECT_EQ(Request(s, 3, "next", nullptr, &timedOut, 1000, false), 0);  // refused: the stream is lost
    EXPECT_EQ(s.calls, callsAfterBreak);                                   // without touching the socket
    EXPECT_EQ(Drain(300), std::vector<std::uint32_t>{NET_EVENT_ERROR});    // reported once
    EXPECT_TRUE(peer.WaitFor({"\"event\":\"message\"", "\"code\":1,"}));
}

TEST_F(NetSocketPeer, DestructorClosesAndMessagesWithoutTargetAreDropped)
{
    StartServer(R"({"on_connect": [{"code": 31, "data_len": 5000}, {"code": 32}, {"op": "close"}]})");
    {
        GameSocket s;
        // Calls Create directly because Connect passes the queue's id; here there is neither a
        // window nor a thread to notify.
        ASSERT_EQ(s.Create("127.0.0.1", peer.Port(), 10, {}, 0, 0, kGreeting, sizeof kGreeting, 1000, 0), 1);
        EXPECT_TRUE(peer.WaitFor({"\"event\":\"closed\""}));
        // Gives the client time to receive the messages and the close before the scope ends.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }  // no Close: the destructor ends the thread and frees everything (the leak checker watches)
    GameSocket never;
    never.Close();
    never.Close();
    EXPECT_TRUE(Drain(50).empty());
}

TEST_F(NetSocketPeer, ANotifyWindowTakesPrecedenceOverTheThread)
{
    StartServer(R"({"on_connect": [{"code": 41}]})");
    // Declared before the socket so that it is destroyed after it: the lambda refers to `window`,
    // and the socket's thread may call it until the socket is gone.
    ThreadQueue window;
    GameSocket s;
    NotifyWindow post = [&window](ThreadMessage& m) { return PostThreadMessage(window.GetId(), m); };
    ASSERT_EQ(s.Create("127.0.0.1", peer.Port(), 10, post, queue.GetId(), 0, kGreeting, sizeof kGreeting, 1000, 0),
              1);
    ThreadMessage m;
    ASSERT_TRUE(window.WaitMessage(m, 5000));
    auto* p = dynamic_cast<NetMessagePost*>(m.data.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->message.Code(), 41u);
    // Nothing reaches the thread queue although its id was passed too, so a message goes to one
    // target and not to both.
    EXPECT_TRUE(Drain(50).empty());
}

TEST_F(NetSocketPeer, CreateFailsWhenTheSocketThreadCannotRun)
{
    struct FailingThread : GameSocket {
        int SocketThreadMain() override
        {
            // The state is stored before the event is set, so whoever wakes on the event already
            // reads -1. In the other order the start could be taken for a success.
            m_threadState = -1;
            m_threadReady.Set();
            return 0;
        }
    };
    StartServer("{}");
    FailingThread s;
    EXPECT_EQ(Connect(s), 0);
    EXPECT_EQ(s.GetConnectionId(), 0u);
    EXPECT_EQ(s.GetSocket(), kInvalidSocket);
}

// A socket that counts the sends that met a full socket and remembers how the last packet went.
struct CountingSender : GameSocket {
    int SendBytes(int socket, const std::uint8_t* bytes, std::uint32_t length) override
    {
        const int n = CNetSocket::SendBytes(socket, bytes, length);
        // errno has to be read directly after the send, before another call can change it.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            ++wouldBlock;
        return n;
    }
    std::uint32_t SendAll(const std::uint8_t* bytes, std::uint32_t length) override
    {
        const std::uint32_t sent = CNetSocket::SendAll(bytes, length);
        // Describes the last call only: true when some bytes of the packet went out but not all.
        // Sending nothing leaves the stream whole.
        partial = sent > 0 && sent < length;
        return sent;
    }
    std::atomic<int> wouldBlock{0};
    bool partial = false;
};

TEST_F(NetSocketPeer, ASendResumesWhenAStalledPeerReadsAgain)
{
    // The server reads nothing for 300 ms (well under the second a send waits for room, so a loaded machine that
    // wakes the server late still leaves margin): the socket fills within milliseconds, the sends wait for room
    // and go on once it reads.
    StartServer(R"({"stall_ms": 300, "default_reply": null})");
    CountingSender s;
    ASSERT_EQ(Connect(s), 1);
    int timedOut = 0;
    // Twelve requests of 1 MiB are meant to exceed what the socket buffers hold; the wouldBlock
    // check below fails if they did not.
    const std::string data(1 << 20, 's');
    for (std::uint32_t i = 1; i <= 12; ++i)
        ASSERT_EQ(Request(s, 500 + i, data, nullptr, &timedOut, 1000, false), 1) << i;
    EXPECT_GT(s.wouldBlock.load(), 0) << "the socket never filled: nothing was tested";
    EXPECT_TRUE(peer.WaitFor({"\"event\":\"message\"", "\"code\":512", "\"id\":12", "\"length\":1048576"}, 20000));
    EXPECT_TRUE(Drain(100).empty());
}

TEST_F(NetSocketPeer, ASendGivesUpWhenAStalledPeerTakesNothingForASecond)
{
    StartServer(R"({"stall_ms": 8000, "default_reply": null})");
    CountingSender s;
    ASSERT_EQ(Connect(s), 1);
    int timedOut = 0;
    const std::string data(1 << 20, 'g');
    int result = 1;
    long lastMs = 0;
    // Stops at the first failed send, whose duration stays in lastMs. The bound of 64 ends the
    // loop if the sends keep succeeding.
    for (std::uint32_t i = 1; result == 1 && i <= 64; ++i) {
        const auto start = Clock::now();
        result = Request(s, 600 + i, data, nullptr, &timedOut, 1000, false);
        lastMs = MsSince(start);
    }
    ASSERT_EQ(result, 0) << "the sends never stopped";
    EXPECT_GE(lastMs, 950);  // it waited its second for room before it gave up
    // Giving up for lack of room is a failed send; timedOut is kept for a missing answer.
    EXPECT_EQ(timedOut, 0);
    // A packet cut in the middle loses the stream: reported once, and nothing more goes out.
    const std::vector<std::uint32_t> events = Drain(200);
    // If the socket filled exactly between two packets, the stream is still whole and nothing is
    // reported. Both outcomes are possible, so the expectation follows what CountingSender saw.
    EXPECT_EQ(events, s.partial ? std::vector<std::uint32_t>{NET_EVENT_ERROR} : std::vector<std::uint32_t>{});
    if (s.partial) {
        EXPECT_EQ(Request(s, 700, "after", nullptr, &timedOut, 1000, false), 0);
    }
    s.Close();
}

TEST_F(NetSocketPeer, EveryConnectionSendsItsPacketsWithoutDelay)
{
    // Without TCP_NODELAY the second packet of a request waits for the server to acknowledge the first.
    StartServer(R"({"default_reply": {"code": 10, "echo": true}})");
    GameSocket direct;
    ASSERT_EQ(Connect(direct), 1);
    EXPECT_TRUE(NoDelayOn(direct.GetSocket())) << "a connection of its own";

    // A socket a proxy connected is handed over as it is.
    int fd = CreateTcpSocket();
    sockaddr_in a{};
    MakeIPv4Address("127.0.0.1", static_cast<std::uint16_t>(peer.Port()), &a);
    ASSERT_EQ(ConnectWithTimeout(fd, a, 2000), 0);
    // Shows that a plain socket starts with the option off, so finding it on later is the work of
    // Attach.
    ASSERT_FALSE(NoDelayOn(fd));
    GameSocket attached;
    ASSERT_EQ(attached.Attach(fd, {}, queue.GetId(), 0, kGreeting, sizeof kGreeting, 10000, "", 0, 5), 1);
    EXPECT_TRUE(NoDelayOn(fd)) << "a proxy's connection";
    Received reply;
    int timedOut = 0;
    // With its layers the request encodes to 5076 bytes, which makes chunks of 4000 and 1076.
    ASSERT_EQ(Request(attached, 12, std::string(5000, 'n'), &reply, &timedOut), 1); // two packets
    EXPECT_EQ(reply.data, std::string(5000, 'n'));
}

TEST_F(NetSocketPeer, AFailedPacketDoesNotHoldBackTheMessageBehindIt)
{
    // Each fault comes with a sound message in the same write, and then the server stays silent: the message
    // must be cut from what is buffered, not wait for bytes that never come.
    const std::vector<std::pair<const char*, const char*>> faults = {
        {"bad CRC", R"({"code": 1, "bad_crc": true})"},
        {"kind 3", R"({"code": 1, "kind_word": 3})"},
        {"message id 0", R"({"code": 1, "msg_id": 0})"},
        {"chunk word other than L - 56", R"({"code": 1, "chunk_word": 3})"},
        {"unexpected response", R"({"code": 1, "kind": 2, "id": 5})"},
    };
    std::string script = R"({"connections": [)";
    for (std::size_t i = 0; i < faults.size(); ++i)
        script += std::string(i ? "," : "") + R"([{"op": "batch", "actions": [)" + faults[i].second +
                  R"(, {"code": 7, "data_text": "behind"}]}])";
    script += "]}";
    StartServer(script);
    // One socket serves all the faults; each Connect takes the next scripted connection, in the
    // order of `faults`.
    GameSocket s;
    for (const auto& [what, fault] : faults) {
        ASSERT_EQ(Connect(s), 1) << what;
        Received r;
        // The sound message comes first and the error second, although the fault was sent first:
        // the error is posted after the messages cut from the same read.
        ASSERT_TRUE(Next(&r, 3000)) << what << ": the message behind the failed packet stayed buffered";
        EXPECT_EQ(r.code, 7u) << what;
        EXPECT_EQ(r.data, "behind") << what;
        ASSERT_TRUE(Next(&r, 3000)) << what;
        EXPECT_EQ(r.code, NET_EVENT_ERROR) << what;
        EXPECT_EQ(s.IsConnected(), 1) << what << ": a failed packet whose length was sound leaves the link up";
        EXPECT_TRUE(Drain(100).empty()) << what;
        s.Close();
    }
}

TEST_F(NetSocketPeer, APeerThatGoesAwayEndsTheWaitingRequestAtOnce)
{
    // The server answers each of these requests by ending the link instead, 300 ms after the request came.
    StartServer(R"({"replies": {
        "71": {"send": false, "delay_ms": 300, "then": [{"op": "close"}]},
        "72": {"send": false, "delay_ms": 300, "then": [{"op": "reset"}]},
        "73": {"send": false, "delay_ms": 300, "then": [{"code": 1, "length": 24}]},
        "74": {"code": 10, "data_text": "last words", "delay_ms": 300, "then": [{"op": "close"}]}}})");
    // `code` picks the server's way of ending the link in the script above, and `event` is the
    // single message the client must post for it.
    struct Case {
        const char* what;
        std::uint32_t code;
        std::uint32_t event;
    };
    const Case cases[] = {
        {"close", 71, NET_EVENT_CLOSED},
        {"reset", 72, NET_EVENT_ERROR},
        {"a stream that can no longer be cut", 73, NET_EVENT_ERROR},
    };
    for (const Case& c : cases) {
        GameSocket s;
        ASSERT_EQ(Connect(s), 1) << c.what;
        int timedOut = -1;
        auto start = Clock::now();
        EXPECT_EQ(Request(s, c.code, "", nullptr, &timedOut, 20000), 0) << c.what;
        // Starts as -1, so the 0 proves that the request wrote it.
        EXPECT_EQ(timedOut, 0) << c.what << ": ended as a failed send, not as a time-out";
        EXPECT_LT(MsSince(start), 10000) << c.what << ": the wait ran towards its time-out";
        Received r;
        ASSERT_TRUE(Next(&r)) << c.what;
        EXPECT_EQ(r.code, c.event) << c.what;
        EXPECT_EQ(s.IsConnected(), 0) << c.what;
        // A later request fails at once, without waiting for an answer that cannot come.
        start = Clock::now();
        timedOut = -1;
        // The script has no reply for code 1, so without the early refusal this call would wait
        // its full 20 seconds.
        EXPECT_EQ(Request(s, 1, "", nullptr, &timedOut, 20000), 0) << c.what;
        EXPECT_EQ(timedOut, 0) << c.what;
        EXPECT_LT(MsSince(start), 10000) << c.what;
        EXPECT_TRUE(Drain(100).empty()) << c.what;
    }
    // An answer that comes just before the close is still taken.
    GameSocket s;
    ASSERT_EQ(Connect(s), 1);
    Received reply;
    int timedOut = -1;
    ASSERT_EQ(Request(s, 74, "", &reply, &timedOut, 20000), 1);
    EXPECT_EQ(reply.data, "last words");
    EXPECT_EQ(Drain(1000), std::vector<std::uint32_t>{NET_EVENT_CLOSED});
    EXPECT_EQ(s.IsConnected(), 0);
}

namespace {
// What a receiver holds to reassemble a message of `data` bytes encoded as the game's requests are (stored
// compression layer, AES layer) and cut into chunks of 4000: its context, then [u32 n][chunk] per packet.
std::uint64_t ReassembledSize(std::uint64_t data)
{
    // Each layer adds its headers, and the cipher layer pads to the next multiple of 16, by 16
    // more bytes if the size is one already. For 5000 bytes: 48 + 5000 = 5048, padded to 5056,
    // plus 20 is 5076. That takes two packets, so the result is 24 + 4 x 2 + 5076 = 5108.
    const std::uint64_t compressionLayer = 20 + 28 + data;
    const std::uint64_t encoded = 20 + compressionLayer - compressionLayer % 16 + 16;
    return 24 + 4 * ((encoded + 3999) / 4000) + encoded;
}

// The largest data length such a message may carry.
std::uint32_t LargestData()
{
    std::uint64_t data = kMaxMessageBytes;
    // The size does not shrink as the data grows, so the first value that fits, counting down, is
    // the largest.
    while (ReassembledSize(data) > kMaxMessageBytes)
        --data;
    return static_cast<std::uint32_t>(data);
}
} // namespace

TEST_F(NetSocketPeer, SenderAndReceiverAgreeOnTheLargestMessage)
{
    const std::uint32_t largest = LargestData();
    // Ensures that the sizes refused further down, kMaxMessageBytes - 64 among them, really lie
    // beyond the limit.
    ASSERT_LT(largest, kMaxMessageBytes - 64);
    const std::string n = std::to_string(largest);
    const std::string beyond = std::to_string(largest + 1);
    StartServer(R"({"default_reply": {"code": 10, "data_text": "taken"}, "on_connect": [
        {"code": 300, "data_len": )" +
                n + R"(},
        {"code": 301, "data_len": )" +
                beyond + R"(},
        {"code": 302, "data_text": "after"}]})");
    GameSocket s;
    ASSERT_EQ(Connect(s), 1);

    // What the server sends: the largest message arrives whole, one byte more is refused (reported when the read
    // that held its packets is cut), and the stream goes on.
    Received r;
    ASSERT_TRUE(Next(&r, 30000));
    EXPECT_EQ(r.code, 300u);
    EXPECT_EQ(r.data.size(), largest);
    std::vector<std::uint32_t> rest;
    for (int i = 0; i < 2 && Next(&r, 30000); ++i) {
        rest.push_back(r.code);
        if (r.code == 302) {
            EXPECT_EQ(r.data, "after");
        }
    }
    // The error and message 302 may come in either order, depending on how the reads fall, so they
    // are sorted before the comparison. The expected list relies on NET_EVENT_ERROR being less
    // than 302.
    std::sort(rest.begin(), rest.end());
    EXPECT_EQ(rest, (std::vector<std::uint32_t>{NET_EVENT_ERROR, 302}));

    // What the client sends: the same limit, and a message beyond it leaves nothing on the wire.
    Received reply;
    int timedOut = -1;
    ASSERT_EQ(Request(s, 400, std::string(largest, 'L'), &reply, &timedOut, 30000), 1);
    EXPECT_EQ(reply.data, "taken");
    EXPECT_TRUE(peer.WaitFor({"\"event\":\"message\"", "\"code\":400", "\"id\":1,", "\"length\":" + n}));
    // One byte too many, then sizes close to and at the raw limit, where the headers alone push
    // the message over. Each is refused without counting as a time-out.
    for (const std::uint32_t size : {largest + 1, kMaxMessageBytes - 64, kMaxMessageBytes}) {
        EXPECT_EQ(Request(s, 401, std::string(size, 'B'), &reply, &timedOut, 30000), 0) << size;
        EXPECT_EQ(timedOut, 0) << size;
    }
    ASSERT_EQ(Request(s, 402, "", &reply, &timedOut), 1);
    EXPECT_TRUE(peer.WaitFor({"\"event\":\"message\"", "\"code\":402", "\"id\":2,"})); // the refused took no id
    EXPECT_EQ(s.IsConnected(), 1);
    EXPECT_TRUE(Drain(100).empty());
}
