// The chat lines of the server's notifications and the player list's game results on random bodies: the first
// byte picks the line and the room (anonymous, watching), the rest is the body. Whatever the bytes, the lines
// read only inside the body, and what the user types leaves as at most 61 bytes of whole GBK characters.
#include "framework/CGameApp.h"
#include "framework/ChatLines.h"
#include "framework/PlayerListRules.h"
#include "platform/Text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {
CGameApp& App()
{
    static CGameApp* app = [] {
        auto* a = new CGameApp("qnbe", 31310, 6, 1);
        a->Launch().userId = 1001;
        a->Launch().gameId = 77;
        const std::int32_t ids[] = {1001, 2002};
        for (int i = 0; i < 2; ++i) {
            PlayerSlot& s = a->Seats()[static_cast<std::size_t>(i)];
            s.userId = ids[i];
            s.chairNo = i;
            s.status = 1;
            GbkCopyField(s.userName, sizeof s.userName, i == 0 ? "me" : "<c=255>x");
        }
        PlayerSlot& w = a->Watchers()[0];
        w.userId = 3003;
        w.lookerOn = 1;
        GbkCopyField(w.userName, sizeof w.userName, "w");
        return a;
    }();
    return *app;
}

// True when the text ends on a whole GBK character.
bool WholeCharacters(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size())
        i += IsGbkLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
    return i == text.size();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    CGameApp& app = App();
    const unsigned pick = data[0];
    app.Room().optionsB = (pick & 0x80) ? kRoomB_Anonymous : 0;
    app.Launch().lookerOn = (pick & 0x40) ? 1 : 0;
    // The body is copied into a buffer of exactly its size, so the sanitizer sees any read past it.
    std::vector<unsigned char> body(data + 1, data + size);
    const void* p = body.empty() ? nullptr : body.data();
    const std::size_t n = body.size();
    std::string line;
    switch (pick % 18) {
    case 0: line = UserChatLine(app, p, n); break;
    case 1: line = ChatRecordLine(app, p, n); break;
    case 2: line = PlayerCalledLine(app, p, n); break;
    case 3: line = ScoreAmuletLines(app, p, n); break;
    case 4: line = SafeBoxLines(app, p, n); break;
    case 5: line = RechargeLine(app, p, n); break;
    case 6: line = GameScoreLine(app, p, n); break;
    case 7: line = NewClothesLine(app, p, n); break;
    case 8: line = MembershipLine(app, p, n); break;
    case 9: line = LotteryInfoLine(app, p, n); break;
    case 10: line = LotteryInfo2Line(app, p, n); break;
    case 11: line = LotteryResultLine(p, n); break;
    case 12: line = LotteryBroadcastLine(p, n); break;
    case 13: line = SystemNoticeLine(p, n); break;
    case 14: {
        const std::string text = ChatInputText(std::string_view(reinterpret_cast<const char*>(body.data()), n));
        if (text.size() > 61 || !WholeCharacters(text))
            std::abort();
        break;
    }
    case 15: {
        PlayerSlot slot{};
        if (n)
            std::memcpy(&slot, body.data(), n < sizeof slot ? n : sizeof slot);
        line = UserEnterTableLine(app, slot) + UserLeaveTableLine(app, slot);
        std::vector<int> rows = {1001, 2002, 3003};
        (void)PlayerRowPosition(app, rows, slot);
        (void)MakePlayerRowCells(app, slot);
        break;
    }
    case 16: {
        // The seats change: a second application keeps the fixture's users as they are.
        static CGameApp results("qnbe", 31310, 6, 1);
        results.Seats() = app.Seats();
        results.Room().optionsB = app.Room().optionsB;
        (void)ApplyGameResultToSeats(results, p, n);
        break;
    }
    default: line = ChatSafeName(std::string_view(reinterpret_cast<const char*>(body.data()), n)); break;
    }
    // A body that claims more than it holds never produces bytes from beyond it.
    if (line.size() > 8 * 1024 + n)
        std::abort();
    return 0;
}
