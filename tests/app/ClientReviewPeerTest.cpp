// The client started with a record file in place of a launch line: review mode, which connects to nothing (no
// connecting text, no lobby needed) and opens its window at once, and stays open without a lobby.
#include "ProxyFixtures.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

TEST(ClientReviewPeerTest, ARecordFileOpensTheWindowWithoutConnecting)
{
    TempFolder folder;
    const std::string record = folder.Write("对局.pjv", std::string(1356, '\0'));
    proxytest::Child client;
    ASSERT_TRUE(client.Start({QNBE_CLIENT_PROBE, record}));
    std::vector<std::string> lines;
    std::string line;
    bool shown = false;
    while (!shown && client.ReadLine(&line, 10000)) {
        lines.push_back(line);
        shown = line == "PROBE shown";
    }
    ASSERT_TRUE(shown);
    for (const std::string& l : lines)
        EXPECT_EQ(l.rfind("PROBE wait", 0), std::string::npos) << l;
    // No lobby watches over a review: the window stays.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_TRUE(client.Running());
}
