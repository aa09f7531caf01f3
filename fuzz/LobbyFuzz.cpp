// Lobby frames and copy-data blocks: the first byte picks the way in, the rest is the input. 0: a packet as the
// link's reader takes it (frame check, block check, decipher, then the block's handler); 1: a deciphered enter
// data block; 2: a deciphered sign reply. Whatever the bytes, the handlers stay inside the block and the records.
#include "framework/CGameApp.h"
#include "framework/CLobbyInterface.h"
#include "framework/LobbyBlocks.h"
#include "platform/LobbyFrame.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void HandleBlock(CGameApp& app, std::uint32_t type, const std::vector<std::uint8_t>& plain)
{
    if (type == CD_ENTER_DATA) {
        app.Lobby().OnEnterGameData(plain.empty() ? nullptr : plain.data(), plain.size());
    } else if (type == CD_SIGN_REPLY) {
        LobbyBlock block;
        block.type = type;
        block.bytes = plain;
        app.Lobby().TakeSignReply(block);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static CGameApp app("qnbe", 31310, 6, 1);
    // A copy of exactly the input's size, so the sanitizer sees any read past it.
    const std::vector<std::uint8_t> input(data + 1, data + size);
    switch (data[0] % 3) {
    case 0: {
        LobbyFrame frame;
        if (!DecodeLobbyFrame(input.data(), input.size(), frame) || frame.msg != WM_COPYDATA ||
            !LobbyBlockAcceptable(frame.dwData, frame.data.size()))
            return 0;
        std::vector<std::uint8_t> plain;
        if (DecipherCopyData(frame.data.size(), plain, frame.data.data()))
            HandleBlock(app, frame.dwData, plain);
        break;
    }
    case 1:
        HandleBlock(app, CD_ENTER_DATA, input);
        break;
    default:
        HandleBlock(app, CD_SIGN_REPLY, input);
        break;
    }
    return 0;
}
