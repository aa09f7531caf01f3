// NetMessage and MsgContext: the records that carry requests, responses and notifications between the
// transport and the framework, and the constants that go with them.
//
// A NetMessage is a 24-byte head of six 32-bit words (word 1 is the code: request id, reply code or notification
// id; the others are 0 in what the client builds and carried unchanged in what it receives), a signed data length
// and the data, owned by the record. Its byte form, which the codec encodes, is [head 24][i32 length][data], all
// words little-endian. A MsgContext travels with every incoming message: the socket, the packet's message id and
// response-wanted flag, and the id of the connection that delivered it. Incoming messages reach the notify thread
// as WM_NETMESSAGE whose payload is a NetMessagePost holding both.
#pragma once

#include "platform/ThreadQueue.h"

#include <cstdint>
#include <memory>

class CDataBuffer;

// Codes of the two connection events, in place of a message code.
inline constexpr std::uint32_t NET_EVENT_CLOSED = 1;
inline constexpr std::uint32_t NET_EVENT_ERROR = 2;

// Codec flag words: a direction, OR-ed in when a method runs, and one method per layer.
inline constexpr std::uint32_t CODEC_ENCODE = 1;
inline constexpr std::uint32_t CODEC_DECODE = 2;
inline constexpr std::uint32_t CODEC_AES = 0x100;
inline constexpr std::uint32_t CODEC_ZLIB = 0x400;

// The thread message that carries an incoming message or connection event (payload: NetMessagePost).
inline constexpr std::uint32_t WM_NETMESSAGE = WM_USER + 1001;

// The largest message the transport takes in: a message or response under reassembly, and inflated data, beyond
// this fail the connection. A sender refuses a message its receiver would refuse (see FitsReassembly).
inline constexpr std::uint32_t kMaxMessageBytes = 16u * 1024 * 1024;

// Bytes of a message's head and of its byte form before the data.
inline constexpr std::uint32_t kMessageHeadBytes = 24;
inline constexpr std::uint32_t kMessagePrefixBytes = 28;

struct NetMessage {
    static constexpr int kHeadWords = 6;
    static constexpr int kCodeWord = 1;

    std::uint32_t head[kHeadWords] = {};
    std::int32_t length = 0;                // data length in bytes
    std::unique_ptr<std::uint8_t[]> data;   // none when length is 0

    std::uint32_t Code() const { return head[kCodeWord]; }
    void SetCode(std::uint32_t code) { head[kCodeWord] = code; }
    // Replaces the data by a copy of `n` bytes (no block for n = 0).
    void SetData(const void* bytes, std::int32_t n);
};

// Six 32-bit words, as they stand at the front of a reassembly buffer.
struct MsgContext {
    std::int32_t socket = -1;            // the connection's socket
    std::uint32_t messageId = 0;         // packet header's message id (0 in a request)
    std::uint32_t responseWanted = 0;    // incoming: the packet's flag; request: 1 to wait for the response
    std::uint32_t connectionId = 0;      // id of the receiving connection
    std::uint32_t reserved[2] = {};
};
static_assert(sizeof(MsgContext) == 24, "MsgContext is six 32-bit words");

// Whether a receiver takes in a message whose reassembly buffer holds `bytes`: the MsgContext, then [u32 n][chunk]
// for every packet so far. The receiver asks it for every fragment, the sender for the whole chunk list before the
// first packet leaves.
inline bool FitsReassembly(std::uint64_t bytes)
{
    return bytes <= kMaxMessageBytes;
}

// Payload of WM_NETMESSAGE: the message with its context; the receiver owns it.
struct NetMessagePost : ThreadMessageData {
    MsgContext context;
    NetMessage message;
};

// Frees the data block of a message and clears the pointer and the length; the record stays (nothing happens
// for no record).
void FreeMessageData(NetMessage* message);

// Copies the record into `destination` with its own copy of the data (no block when there is none); returns the
// data length of the copy.
std::int32_t CopyNetMessage(NetMessage* destination, const NetMessage& source);

// Appends the byte form [head][length][data] of a message; false when the buffer refused the bytes.
bool AppendMessageBytes(const NetMessage& message, CDataBuffer& out);
