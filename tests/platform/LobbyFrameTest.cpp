/*
 * Checks the lobby packet format in both directions: nine little-endian 32-bit words, then the
 * data bytes. The first test encodes a frame, compares each word and decodes it again; the second
 * damages a packet in one respect at a time and expects the decoder to refuse it.
 */
#include "platform/LobbyFrame.h"

#include "platform/ByteOrder.h"

#include <gtest/gtest.h>

TEST(LobbyFrame, EncodesTheNineWordsAndTheData)
{
    LobbyFrame frame;
    frame.kind = kLobbySend;
    frame.seq = 7;
    frame.target = 4242;
    frame.msg = 0x4A;
    frame.wParam = 1;
    frame.lParam = -3;
    frame.dwData = 14;
    frame.data = {1, 2, 3};
    const std::vector<std::uint8_t> packet = EncodeLobbyFrame(frame);
    // Nine words of 4 bytes make a 36-byte head, plus 3 data bytes.
    ASSERT_EQ(packet.size(), 39u);
    const std::uint32_t words[9] = {0x3159424C, 2, 7, 4242, 0x4A, 1, 0xFFFFFFFD, 14, 3};
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ(LoadLe32(packet.data() + 4 * i), words[i]) << i;
    EXPECT_EQ(std::string(packet.begin(), packet.begin() + 4), "LBY1");
    LobbyFrame back;
    ASSERT_TRUE(DecodeLobbyFrame(packet.data(), packet.size(), back));
    EXPECT_EQ(back.lParam, -3);
    EXPECT_EQ(back.data, frame.data);
    // One byte over the limit gives an empty packet, not a truncated one.
    frame.data.assign(kLobbyFrameMaxData + 1, 0);
    EXPECT_TRUE(EncodeLobbyFrame(frame).empty());
}

TEST(LobbyFrame, PacketsThatAreNoFrameAreRefused)
{
    LobbyFrame frame;
    frame.data.assign(16, 9);
    const std::vector<std::uint8_t> good = EncodeLobbyFrame(frame);
    // Each case overwrites one word and passes its own size. The data is 16 bytes, so lengths 17
    // and 15 both disagree with the packet; the two cut cases rewrite the magic unchanged, leaving
    // the size as the only error.
    struct Case {
        const char* what;
        std::size_t offset;
        std::uint32_t word;
        std::size_t size;
    } cases[] = {{"magic", 0, 0x3159424D, good.size()},
                 {"kind 0", 4, 0, good.size()},
                 {"kind 4", 4, 4, good.size()},
                 {"cbData longer", 32, 17, good.size()},
                 {"cbData shorter", 32, 15, good.size()},
                 {"cbData huge", 32, 0xFFFFFFFF, good.size()},
                 {"packet cut", 0, kLobbyFrameMagic, good.size() - 1},
                 {"head cut", 0, kLobbyFrameMagic, 35}};
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bad = good;
        StoreLe32(bad.data() + c.offset, c.word);
        LobbyFrame out;
        EXPECT_FALSE(DecodeLobbyFrame(bad.data(), c.size, out)) << c.what;
    }
    EXPECT_FALSE(DecodeLobbyFrame(nullptr, 36, frame));
}
