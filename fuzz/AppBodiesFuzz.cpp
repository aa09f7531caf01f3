// Server bodies and launch lines applied to the application's records: the first byte picks the operation, the
// rest is the body. Whatever the bytes, the operations stay inside the body and the records.
#include "framework/CGameApp.h"
#include "framework/LaunchLine.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace {
class FuzzApp : public CGameApp
{
public:
    FuzzApp() : CGameApp("qnbe", 31310, 6, 1) {}
    std::span<unsigned char> GetGameStartInfo() override { return state; }
    std::array<unsigned char, 572> state{};
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static FuzzApp app;
    // The body is copied into a buffer of exactly its size, so the sanitizer sees any read past it.
    std::vector<unsigned char> body(data + 1, data + size);
    const void* p = body.empty() ? nullptr : body.data();
    const std::size_t n = body.size();
    switch (data[0] % 11) {
    case 0:
        app.ApplyRandomTable(p, n);
        break;
    case 1:
        app.ApplyTableChange(p, n);
        break;
    case 2:
        app.ApplyTableStatus(p, n);
        break;
    case 3:
        app.UpdateSeatNames(p, n);
        break;
    case 4:
        app.ApplyRecharge(p, n);
        break;
    case 5:
        app.ApplyBalanceUpdate(p, n);
        break;
    case 6:
        app.ApplyScoreResult(p, n);
        break;
    case 7:
        app.SetPlayerClothes(p, n);
        break;
    case 8:
        app.SetPlayerMember(p, n);
        break;
    case 9:
        app.PromptSilverTooLow(p, n);
        break;
    default: {
        LaunchInfo launch{};
        RoomInfo room{};
        ParseLaunchLine(std::string_view(reinterpret_cast<const char*>(body.data()), n), 31310, launch, room);
        const std::string line = FormatRelaunchLine(launch, room);
        LaunchInfo back{};
        RoomInfo backRoom{};
        if (ParseLaunchLine(line, 31310, back, backRoom) != 15)
            __builtin_trap();
        break;
    }
    }
    if (app.Table().playerCount > CGameApp::kSeats)
        __builtin_trap();
    for (const PlayerSlot& s : app.Seats())
        if (std::memchr(s.userName, 0, sizeof s.userName) == nullptr)
            __builtin_trap(); // every name stays terminated inside its field
    return 0;
}
