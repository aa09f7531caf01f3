/*
 * Keeps a message's data block and its length in step through replacing, freeing, copying and
 * serializing. A message without usable data ends up with no block and length 0.
 */
#include "transport/NetMessage.h"

#include "platform/ByteOrder.h"
#include "transport/CDataBuffer.h"

#include <cstring>

void NetMessage::SetData(const void* bytes, std::int32_t n)
{
    // The old block is freed before the copy, so `bytes` must not point into this message's own
    // data.
    data.reset();
    length = 0;
    if (n <= 0 || !bytes)
        return;
    data = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(n));
    std::memcpy(data.get(), bytes, static_cast<std::size_t>(n));
    length = n;
}

void FreeMessageData(NetMessage* message)
{
    if (!message)
        return;
    message->data.reset();
    message->length = 0;
}

std::int32_t CopyNetMessage(NetMessage* destination, const NetMessage& source)
{
    if (!destination)
        return 0;
    // Copying a record onto itself must stop here, because SetData would free the source block
    // before reading it.
    if (destination == &source)
        return source.length;
    std::memcpy(destination->head, source.head, sizeof destination->head);
    if (source.data && source.length > 0)
        destination->SetData(source.data.get(), source.length);
    else
        FreeMessageData(destination);
    return destination->length;
}

bool AppendMessageBytes(const NetMessage& message, CDataBuffer& out)
{
    std::uint8_t prefix[kMessagePrefixBytes];
    for (std::size_t i = 0; i < NetMessage::kHeadWords; ++i)
        StoreLe32(prefix + 4 * i, message.head[i]);
    // A negative length or a missing block is written as 0, so the length word matches the bytes
    // that follow.
    const std::int32_t n = (message.data && message.length > 0) ? message.length : 0;
    StoreLe32(prefix + kMessageHeadBytes, static_cast<std::uint32_t>(n));
    if (out.Append(prefix, sizeof prefix) != sizeof prefix)
        return false;
    return n == 0 || out.Append(message.data.get(), static_cast<std::uint32_t>(n)) == static_cast<std::uint32_t>(n);
}
