// The notification router on random (id, body) pairs: the first byte picks the id (one of the framework's ids, or
// one it does not know), the rest is the body, copied into a buffer of exactly its size so that the sanitizer
// sees any read past it. The recording panes read the start of every body they are handed within its length.
// Whatever the bytes, the seats stay within the table, the own chair a chair and every name terminated.
#include "NotifyFakes.h"
#include "framework/CGameNotify.h"
#include "framework/NotifyIds.h"

#include <cstring>
#include <iterator>
#include <vector>

namespace {

struct Fixture {
    Fixture()
    {
        app.SetUiLink(&frame);
        Reset();
    }
    // A table with the own user, one player and one watcher of him.
    void Reset()
    {
        app.Seats().fill(PlayerSlot{});
        app.Watchers().fill(PlayerSlot{});
        app.Launch().userId = 7;
        app.Launch().chairNo = 0;
        app.Launch().tableNo = 3;
        app.Seats()[0].userId = 7;
        app.Seats()[0].tableNo = 3;
        app.Seats()[1].userId = 8;
        app.Seats()[1].tableNo = 3;
        app.Seats()[1].chairNo = 1;
        app.Watchers()[0].userId = 9;
        app.Watchers()[0].tableNo = 3;
        app.Watchers()[0].chairNo = 1;
    }
    CallLog log;
    NotifyTestApp app{log};
    FakeFrame frame{log};
    CGameNotify notify{app};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static Fixture f;
    constexpr std::size_t kIds = std::size(kFrameworkNotifyIds);
    const std::size_t pick = data[0] % (kIds + 1);
    const int id = pick < kIds ? kFrameworkNotifyIds[pick] : 201160;
    std::vector<unsigned char> body(data + 1, data + size);
    f.log.clear();
    f.frame.notices.clear();
    f.frame.gameClock = (data[0] & 0x80) ? 1000 : 0;
    if (data[0] & 0x40)
        f.Reset();
    f.notify.OnGameNotify(id, body.empty() ? nullptr : body.data(), body.size());

    if (f.app.Table().playerCount < 0 || f.app.Table().playerCount > CGameApp::kSeats)
        __builtin_trap();
    if (f.app.GetChairNo() < -1 || f.app.GetChairNo() >= CGameApp::kSeats)
        __builtin_trap();
    for (const PlayerSlot& s : f.app.Seats())
        if (!std::memchr(s.userName, 0, sizeof s.userName) || !std::memchr(s.levelTitle, 0, sizeof s.levelTitle))
            __builtin_trap();
    return 0;
}
