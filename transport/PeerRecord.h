// PeerRecord: what a CNetSocket keeps per peer (its connection always has exactly one): the counters that number
// packets and messages, the input not yet cut into packets, the message and the response under reassembly, and
// the last response stored for the waiting request.
//
// Locks: the response lock guards the expected response id, its fragment count and the response buffer; the
// last-response lock guards the stored response. The response lock may be held while the last-response lock is
// taken, never the other way round. The input, the message buffer and the message assembly state belong to the
// socket thread alone. Records are shared (std::shared_ptr) so that a request in flight keeps its record alive.
#pragma once

#include "platform/Event.h"
#include "transport/CDataBuffer.h"
#include "transport/NetMessage.h"

#include <atomic>
#include <cstdint>
#include <mutex>

struct PeerRecord {
    std::atomic<int> disabled{0};     // above 0 once Close has begun: sends are refused
    std::atomic<bool> broken{false};  // a packet went out only in part: the stream is lost for sending
    Event event{true};                // set when the expected response was stored (mode 1: first data came)

    std::mutex lastResponseLock;
    NetMessage lastResponse;          // the response stored for the waiting request; owns its data
    std::uint32_t lastResponseId = 0; // message id of that response; 0 when none is stored

    CDataBuffer input;                // received bytes not yet cut into packets
    bool framingLost = false;         // a packet length was out of range: the stream cannot be cut any more
    CDataBuffer messageBuffer;        // message under reassembly
    std::uint32_t assemblingId = 0;   // 0 = none
    std::uint32_t lastFragment = 0;

    std::mutex responseLock;
    CDataBuffer responseBuffer;       // response under reassembly
    std::uint32_t expectedResponse = 0;  // 0 = none expected
    std::uint32_t responseFragments = 0;

    std::atomic<std::uint32_t> messageCounter{0};
    std::atomic<std::uint32_t> sequenceCounter{0};
};
