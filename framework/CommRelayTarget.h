// What the communication thread hands to the main frame, and the interface it hands it through. The thread stays
// free of Qt: the frame installs a target (framework/ui/QtCommRelay posts Qt events) and the thread calls it.
#pragma once

#include "platform/ThreadQueue.h"
#include "transport/NetMessage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One deciphered copy-data block of the lobby (payload of WM_COPYDATA to the communication thread): its type,
// the window it was sent to and its plaintext.
struct LobbyBlock : ThreadMessageData {
    std::uint32_t type = 0;
    std::uint32_t window = 0;
    std::vector<std::uint8_t> bytes;
};

// The main frame as the communication thread sees it. Both calls come from the communication thread; each takes
// the payload (leaving the pointer empty) and returns true, or returns false and leaves it to the caller, which
// frees it.
class CommRelayTarget
{
public:
    virtual ~CommRelayTarget() = default;
    virtual bool RelayNetMessage(std::unique_ptr<NetMessagePost>& post) = 0;
    virtual bool RelayLobbyBlock(std::unique_ptr<LobbyBlock>& block) = 0;
};
