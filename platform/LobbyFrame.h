// One frame of the lobby link: the window message that travels between the client and the lobby in one
// SOCK_SEQPACKET packet. Its byte form is nine little-endian 32-bit words and then the data:
//
//   +0 magic 0x3159424C ("LBY1")   +4 kind (1 post, 2 send, 3 reply)   +8 seq (the sender's counter; a reply
//   carries the seq of the send it answers)   +12 target (the receiving window's id)   +16 msg   +20 wParam
//   +24 lParam (a reply's result)   +28 dwData (the copy-data type, else 0)   +32 cbData   +36 cbData bytes
//
// A packet whose size is not 36 + cbData, whose cbData is above 1 MiB, or whose magic or kind is another is no
// frame. docs/lobby-link.md describes the link for lobbies written elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr std::uint32_t kLobbyFrameMagic = 0x3159424C;
inline constexpr std::size_t kLobbyFrameHeadBytes = 36;
inline constexpr std::uint32_t kLobbyFrameMaxData = 1u << 20;

// Frame kinds.
inline constexpr std::uint32_t kLobbyPost = 1;
inline constexpr std::uint32_t kLobbySend = 2;
inline constexpr std::uint32_t kLobbyReply = 3;

struct LobbyFrame {
    std::uint32_t kind = kLobbyPost;
    std::uint32_t seq = 0;
    std::uint32_t target = 0;
    std::uint32_t msg = 0;
    std::uint32_t wParam = 0;
    std::int32_t lParam = 0;
    std::uint32_t dwData = 0;
    std::vector<std::uint8_t> data;
};

// The packet of a frame; empty when its data is above 1 MiB.
std::vector<std::uint8_t> EncodeLobbyFrame(const LobbyFrame& frame);

// Reads one packet of `size` bytes; false (and `frame` unspecified) when it is no frame.
bool DecodeLobbyFrame(const std::uint8_t* bytes, std::size_t size, LobbyFrame& frame);
