#include "tools/demo/DemoApp.h"

#include "platform/Process.h"
#include "platform/Text.h"

#include <cstring>

DemoApp::DemoApp() : CGameApp("qnbe", 31310, 6, 1) {}

bool DemoApp::LaunchAt(const std::string& host, int port)
{
    // game id | server host | room | lobby window | lobby value | user | table | chair | looker-on | relaunched |
    // window title | server port
    const std::string line = "\"1|" + host + "|" + std::to_string(kRoomId) + "|0|0|" + std::to_string(kUserId) + "|" +
                             std::to_string(kTableNo) + "|" + std::to_string(kChairNo) + "|0|0|qnbe demo|" +
                             std::to_string(port) + "\"";
    SetCommandLineOverride(line);
    const int parsed = ParseLaunchCommandLine();
    SetCommandLineOverride(std::nullopt);
    if (!parsed)
        return false;

    // The lobby's table data: the user in the own chair, the opponent in the other.
    const auto seat = [this](int chair, int userId, const char8_t* name) {
        PlayerSlot& slot = Seats()[static_cast<std::size_t>(chair)];
        std::memset(&slot, 0, sizeof slot);
        slot.userId = userId;
        slot.tableNo = kTableNo;
        slot.chairNo = chair;
        GbkCopyField(slot.userName, sizeof slot.userName, Gbk(name));
    };
    seat(kChairNo, kUserId, u8"演示红方");
    seat(1 - kChairNo, kOpponentId, u8"演示黑方");
    return true;
}
