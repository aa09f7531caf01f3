// CNetSocket: one TCP connection to the game server together with the socket thread that serves it.
//
// It connects (Create) or takes over a socket already connected through a proxy (Attach), sends the greeting, and
// runs a socket thread: a poll loop over the socket and a wake fd. The thread reads, cuts and checks packets,
// reassembles messages and responses, completes the waiting request when its response arrives, and posts every
// other message, and the connection events NET_EVENT_CLOSED and NET_EVENT_ERROR, to the notify target as
// WM_NETMESSAGE (payload NetMessagePost). When the peer closes or the link fails, the thread first ends the
// request waiting for its response and makes later sends fail, then posts the event. Requests go out on the
// caller's thread (SendRequest), which may wait for the response with a time-out.
//
// Connection ids come from a process-wide counter (the first connection is 1) and are 0 while closed, so messages
// still queued from an earlier connection can be told apart. Close wakes and joins the socket thread, lets
// requests in flight end, and only then closes the socket and frees the peers; the destructor closes. A derived
// class that overrides a receive operation closes in its own destructor, so the socket thread never runs into a
// part of the object that is already gone.
#pragma once

#include "platform/Event.h"
#include "platform/ThreadQueue.h"
#include "transport/CodecSettings.h"
#include "transport/NetMessage.h"
#include "transport/PacketHeader.h"
#include "transport/PeerRecord.h"

#include <netinet/in.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// A window-like notify target: posts a message and says whether it was taken (it takes the message only then).
// It runs on the socket thread and must only post, never call back into the socket.
using NotifyWindow = std::function<bool(ThreadMessage&)>;

class CNetSocket
{
public:
    // Codec defaults, CRC flag (non-zero: every packet carries a CRC-32) and chunk size (1 to 4000; another
    // value makes Create and Attach fail).
    CNetSocket(const CodecSettings& codec, int crcFlag, int chunkSize);
    virtual ~CNetSocket();
    CNetSocket(const CNetSocket&) = delete;
    CNetSocket& operator=(const CNetSocket&) = delete;

    // Connects to host:port within the connect time-out (seconds), sends the greeting (mode 0) or waits up to
    // firstDataWaitMs for the peer's first data (mode 1), and starts the socket thread. Non-zero when all of it
    // worked; the connection then has a new, non-zero id. Messages go to the notify window when one is given,
    // else to the notify thread's queue.
    virtual int Create(const char* host, int port, int connectTimeoutSec, NotifyWindow notifyWindow,
                       ThreadId notifyThread, int mode, const void* greeting, int greetingLength,
                       int firstDataWaitMs, int reserved = 0);
    // Ends the connection; harmless when not connected and when called twice.
    virtual void Close();
    // As Create for a socket that is already connected (a proxy's). The socket belongs to this object from now
    // on, also when Attach fails: Close closes it.
    virtual int Attach(int socket, NotifyWindow notifyWindow, ThreadId notifyThread, int mode,
                       const void* greeting, int greetingLength, int firstDataWaitMs, const char* host, int port,
                       int connectTimeoutSec);
    // Encodes and sends one request. With context->responseWanted 1 it waits up to timeoutMs for the response
    // and copies it into *response (the caller frees its data); non-zero then only when the response came, and
    // *timedOut is 1 when the wait ended without it (time-out or Close). A peer that closes or a link that fails
    // ends the wait at once with 0 and *timedOut 0, as a failed send does. Without waiting, non-zero once the
    // last packet went out. Codec flags 0 take the socket's defaults; crcRequest 1 adds a CRC to every packet. A
    // message the receiver would refuse as too large (FitsReassembly) fails before anything is sent.
    virtual int SendRequest(const MsgContext* context, const NetMessage* request, NetMessage* response,
                            int* timedOut, int timeoutMs, std::uint32_t encryptionFlags,
                            std::uint32_t compressionFlags, int crcRequest, const char* host, int port);
    virtual int GetSocket() const { return m_socket.load(); }
    virtual std::uint32_t GetConnectionId() const { return m_connectionId.load(); }
    virtual void SetConnectionId(std::uint32_t id) { m_connectionId.exchange(id); }
    // Non-zero while the socket has a connected peer and the link stands: 0 once the peer closed, the link
    // failed (a reset, a stream that can no longer be cut, a packet sent only in part) or Close ran.
    virtual int IsConnected() const;
    // Sets the codec defaults (the key is kept by pointer, not copied); 1.
    virtual int SetCodec(const CodecSettings& codec);

    // Statistics of the current connection.
    std::uint32_t GetBytesReceived() const { return m_bytesReceived.load(); }
    std::uint32_t GetReadEvents() const { return m_readEvents.load(); }

protected:
    virtual int Start(int socket, NotifyWindow notifyWindow, ThreadId notifyThread, int mode, const void* greeting,
                      int greetingLength, int firstDataWaitMs, const char* host, int port, int connectTimeoutSec,
                      int alreadyConnected);

    // Peers.
    virtual void DisableAllPeers();
    virtual void FreeAllPeers();
    virtual int AddPeer(const char* host, int port);
    virtual std::shared_ptr<PeerRecord> FindPeer(const char* host, int port, std::string* key);
    virtual std::shared_ptr<PeerRecord> GetFirstPeer(std::string* key);
    virtual void SetPeer(const char* host, int port, std::shared_ptr<PeerRecord> record);
    // The record of host:port, else the first one.
    std::shared_ptr<PeerRecord> PeerFor(const char* host, int port);

    // Connection and thread.
    virtual int CreateSocket(int ignored);
    virtual int ConnectToHost(const char* host, int port, int timeoutSec, int alreadyConnected);
    virtual int WaitThreadReady();
    virtual int SocketThreadMain();

    // Receive path (socket thread).
    virtual int ValidatePacket(const std::uint8_t* packet, std::uint32_t length, PeerRecord& peer);
    virtual int OnPacket(const std::uint8_t* packet, std::uint32_t length, PeerRecord& peer);
    // Cuts and handles the complete packets at the front of the peer's input; 0 when one failed the connection.
    virtual int CutPackets(PeerRecord& peer);
    // Decodes and posts a message: 1 when decoded (posted or dropped), 0 when it failed to decode, -1 when it
    // was larger than the transport accepts (which fails the connection).
    virtual int DeliverMessage(const std::uint8_t* bytes, std::uint32_t length, PeerRecord& peer);
    // Decodes and stores the response under the response lock (held by the caller); the same results.
    virtual int CompleteResponse(const std::uint8_t* bytes, std::uint32_t length, PeerRecord& peer);
    virtual int NotifyError();
    virtual int NotifyClosed();
    virtual int OnReadable(bool* endOfStream, bool* socketError);
    virtual int RecvBytes(int socket, std::uint8_t* buffer, std::uint32_t size);
    virtual int SendBytes(int socket, const std::uint8_t* bytes, std::uint32_t length);
    virtual std::uint32_t SendAll(const std::uint8_t* bytes, std::uint32_t length);
    virtual int GetRecvChunkSize() const { return 4096; }
    // Hook that may take received bytes before packet cutting; non-zero when it took them.
    virtual int OnRawData(PeerRecord& peer, const std::uint8_t* bytes, std::uint32_t length);
    virtual int AppendFragment(CDataBuffer& buffer, const std::uint8_t* packet, const PacketHeader& header);
    virtual int WaitForPeer(int waitMs, const char* host, int port);
    virtual int ConsumeHandshake(PeerRecord& peer);

    // Send path (caller's thread).
    virtual int SendFragments(CDataBuffer& pieces, std::uint32_t responseWanted, int crcRequest, const char* host,
                              int port, std::uint32_t* messageId);
    virtual int SendPacket(PeerRecord& peer, const std::uint8_t* chunk, std::uint32_t n,
                           const PacketHeader& header, int crcRequest);
    virtual int SendRaw(const void* data, std::uint32_t n);
    virtual int SplitMessage(CDataBuffer& input, CDataBuffer& output, int chunkSize);
    virtual int JoinMessage(CDataBuffer& input, CDataBuffer& output, int limit);
    virtual void SetExpectedResponse(std::uint32_t id, PeerRecord& peer);
    virtual void GetExpectedResponse(PeerRecord& peer, std::uint32_t* id, std::uint32_t* count);

    // Posts a connection event or message to the notify target; false when nobody took it.
    bool PostToTarget(std::unique_ptr<NetMessagePost> post);
    // Posts the connection event `code` (no data) to the notify target, when there is one.
    void PostEvent(std::uint32_t code);
    // Marks the peer's stream broken after a partial packet and reports it once.
    void MarkBroken(PeerRecord& peer);
    // Gives the link up: the request waiting for its response ends at once and later sends fail, as when a send
    // fails; IsConnected gives 0. The socket thread signals it before it posts the close or error.
    void LoseLink();
    // The work of Close, also run by the destructor (no virtual dispatch there).
    void CloseConnection();

    std::atomic<int> m_socket{-1};
    std::atomic<std::uint32_t> m_connectionId{0};
    CodecSettings m_codec;
    int m_crcFlag = 0;
    int m_chunkSize = 0;
    int m_mode = 0;
    NotifyWindow m_notifyWindow;
    ThreadId m_notifyThread = 0;
    std::thread m_thread;
    Event m_quit{true};
    int m_quitFd = -1;  // eventfd, readable once Close began: wakes the poll loop and every socket wait
    Event m_threadReady{true};
    Event m_linkLost{true};             // set once the peer closed or the link failed; reset by Start
    std::atomic<int> m_threadState{0};  // 0 not yet, 1 running, -1 failed
    std::atomic<std::uint32_t> m_bytesReceived{0};
    std::atomic<std::uint32_t> m_readEvents{0};
    std::mutex m_peerLock;
    std::map<std::string, std::shared_ptr<PeerRecord>> m_peers;
    std::mutex m_sendLock;   // keeps the packets of one message together on the stream
    std::mutex m_closeLock;  // one Close or Start at a time
    std::mutex m_busyLock;
    std::condition_variable m_busyDone;
    int m_busy = 0;  // SendRequest calls in progress (under m_busyLock)
};

// The next connection id of the process (the first is 1).
std::uint32_t NextConnectionId();

// The peer map key "host:port" (the host cut to 31 characters; empty when none).
std::string MakePeerKey(const char* host, int port);

// The IPv4 address of host:port: INADDR_ANY for an empty host, else a dotted address or a name look-up
// (through the resolver hook). False when there is none.
bool ResolveAddress(const char* host, int port, sockaddr_in* address);

// Kept for the start-up and shutdown order of the framework; there is no window class to register here.
inline int RegisterSocketWindowClass() { return 1; }
inline void UnregisterSocketWindowClass() {}
