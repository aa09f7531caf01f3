// The client's relaunch end to end: with the relaunch-on-exit flag set, closing the client starts a new client
// process, which the test lobby sees connect as a relaunch (not one it started), launched as relaunched and not a
// looker-on; the closing client sends the lobby no report.
#include "ClientRun.h"

#include <gtest/gtest.h>

#include <string>

TEST(ClientRelaunchPeerTest, ClosingWithTheFlagSetStartsARelaunchedClientWithoutAReport)
{
    ClientRun run;
    ASSERT_TRUE(run.Start({}));
    ASSERT_TRUE(run.Wait({ClientRun::Probe("launch relaunched=0 looker-on=0")})) << run.Tail();
    ASSERT_TRUE(run.Eventually("player", "自己")) << run.Tail();
    ASSERT_TRUE(run.Lobby().Control("client relaunch-on-exit"));
    ASSERT_TRUE(run.Wait({ClientRun::Probe("relaunch-on-exit set")})) << run.Tail();
    ASSERT_TRUE(run.Lobby().Control("client close"));
    EXPECT_TRUE(run.Wait({"\"ev\": \"connect\"", "\"spawned\": false", "\"relaunch\": true"}, 15000)) << run.Tail();
    EXPECT_TRUE(run.Seen({ClientRun::Probe("launch relaunched=1 looker-on=0")}, 10000)) << run.Tail();
    // No game report (copy-data 0x4a) came from the closing client.
    EXPECT_FALSE(run.Seen({"\"dir\": \"in\", \"kind\": 2", "\"msg\": \"0x4a\""})) << run.Tail();
    run.Lobby().Control("vanish");
}
