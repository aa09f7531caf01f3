/*
 * Turns a LobbyFrame into the bytes of one packet and back. The encoder's word order must match
 * the decoder's offsets: word i lies at 4 * i, so the data length, word 8, is read at offset 32.
 * Both directions check the data limit themselves.
 */
#include "platform/LobbyFrame.h"

#include "platform/ByteOrder.h"

#include <algorithm>

std::vector<std::uint8_t> EncodeLobbyFrame(const LobbyFrame& frame)
{
    // An empty result can only mean refusal, because even a frame without data gives 36 bytes.
    if (frame.data.size() > kLobbyFrameMaxData)
        return {};
    std::vector<std::uint8_t> packet(kLobbyFrameHeadBytes + frame.data.size());
    const std::uint32_t words[9] = {kLobbyFrameMagic,
                                    frame.kind,
                                    frame.seq,
                                    frame.target,
                                    frame.msg,
                                    frame.wParam,
                                    static_cast<std::uint32_t>(frame.lParam),
                                    frame.dwData,
                                    static_cast<std::uint32_t>(frame.data.size())};
    for (std::size_t i = 0; i < 9; ++i)
        StoreLe32(packet.data() + 4 * i, words[i]);
    if (!frame.data.empty())
        std::copy(frame.data.begin(), frame.data.end(), packet.begin() + kLobbyFrameHeadBytes);
    return packet;
}

bool DecodeLobbyFrame(const std::uint8_t* bytes, std::size_t size, LobbyFrame& frame)
{
    // The size test comes before the first load, so a short packet is never read past its end.
    if (bytes == nullptr || size < kLobbyFrameHeadBytes || LoadLe32(bytes) != kLobbyFrameMagic)
        return false;
    const std::uint32_t kind = LoadLe32(bytes + 4);
    const std::uint32_t cbData = LoadLe32(bytes + 32);
    // The length must match exactly: cbData 5 needs a packet of 41 bytes, and 40 or 42 is refused.
    // The frame is written only after this test.
    if (kind < kLobbyPost || kind > kLobbyReply || cbData > kLobbyFrameMaxData || size != kLobbyFrameHeadBytes + cbData)
        return false;
    frame.kind = kind;
    frame.seq = LoadLe32(bytes + 8);
    frame.target = LoadLe32(bytes + 12);
    frame.msg = LoadLe32(bytes + 16);
    frame.wParam = LoadLe32(bytes + 20);
    frame.lParam = static_cast<std::int32_t>(LoadLe32(bytes + 24));
    frame.dwData = LoadLe32(bytes + 28);
    frame.data.assign(bytes + kLobbyFrameHeadBytes, bytes + size);
    return true;
}
