/*
 * Turns the lobby's command line into the launch and room records, and writes those records back
 * as a line for a restart. Both directions rely on the same field order, so a change in one must
 * be matched in the other. Parsing touches neither record until the field count has passed.
 */
#include "framework/LaunchLine.h"

#include "framework/TextUtils.h"
#include "platform/Numbers.h"
#include "platform/Text.h"

#include <vector>

std::size_t ParseLaunchLine(std::string_view line, int defaultPort, LaunchInfo& launch, RoomInfo& room)
{
    if (!line.empty() && line.front() == '"')
        line = line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string_view();
    const std::vector<std::string_view> f = SplitFields(line, kLaunchFieldLimit);
    if (f.size() < kLaunchRequiredFields)
        return f.size();
    // Indexes 0 to 8 are covered by the count check above, so the absent value matters only from
    // index 9 on.
    auto number = [&](std::size_t i, int absent) { return i < f.size() ? ParseIntSaturated(f[i]) : absent; };

    launch.gameId = number(0, 0);
    GbkCopyField(launch.serverHost, sizeof launch.serverHost, f[1]);
    launch.roomId = number(2, 0);
    launch.lobbyWindow = number(3, 0);
    launch.lobbyValue = number(4, 0);
    launch.userId = number(5, 0);
    launch.tableNo = number(6, 0);
    launch.chairNo = number(7, 0);
    launch.lookerOn = number(8, 0);
    launch.relaunched = number(9, 0);
    GbkCopyField(launch.windowTitle, sizeof launch.windowTitle, f.size() > 10 ? f[10] : std::string_view());
    launch.serverPort = number(11, defaultPort);
    // A port field that is present but empty or not a number also reads as 0 and so gets the
    // default.
    if (launch.serverPort == 0)
        launch.serverPort = defaultPort;
    room.optionsA = number(12, 0);
    room.optionsB = number(13, 0);
    room.roomValue = number(14, 0);
    return f.size();
}

std::string FormatRelaunchLine(const LaunchInfo& launch, const RoomInfo& room)
{
    auto n = [](int v) { return std::to_string(v); };
    std::string line = "\"";
    // The literal 0 and 1 land at indexes 8 and 9, whatever lookerOn and relaunched hold in the
    // record.
    line += n(launch.gameId) + "|" + FieldText(launch.serverHost, sizeof launch.serverHost) + "|" + n(launch.roomId) +
            "|" + n(launch.lobbyWindow) + "|" + n(launch.lobbyValue) + "|" + n(launch.userId) + "|" +
            n(launch.tableNo) + "|" + n(launch.chairNo) + "|0|1|" +
            FieldText(launch.windowTitle, sizeof launch.windowTitle) + "|" + n(launch.serverPort) + "|" +
            n(room.optionsA) + "|" + n(room.optionsB) + "|" + n(room.roomValue);
    line += "\"";
    return line;
}
