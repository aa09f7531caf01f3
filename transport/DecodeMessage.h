// From a reassembled buffer to a message: the buffer holds the 24-byte MsgContext written when the first fragment
// came, then one piece [u32 n][chunk] per fragment. The pieces are joined, both codec layers are undone, and the
// head, data length and data are read.
#pragma once

#include "transport/CodecSettings.h"
#include "transport/NetMessage.h"

#include <cstdint>

// Decodes `length` bytes into `*context` and `*message` with the codec `settings`, taking pieces of at most
// `chunkSize` bytes. 0 on any failure (short buffer, bad piece, failing layer, a data length that is negative or
// beyond the bytes present), and then the message holds no data. Head bytes missing from a short message stay 0.
// `*overLimit`, when given, tells whether the failure was inflated data beyond kMaxMessageBytes.
int DecodeMessage(const std::uint8_t* bytes, std::uint32_t length, MsgContext* context, NetMessage* message,
                  const CodecSettings& settings, int chunkSize, bool* overLimit = nullptr);
