#include "framework/CGameApp.h"
#include "framework/LaunchLine.h"

#include "ArgvRecord.h"
#include "TempFolder.h"
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The recorder program stands in for the client's executable, so the relaunched process shows its argv.
class Relaunch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("QNBE_ARGV_FILE", (m_dir / "argv").c_str(), 1);
        SetExecutablePathOverride(QNBE_ARGV_RECORDER);
    }
    void TearDown() override
    {
        SetExecutablePathOverride("");
        SetCommandLineOverride(std::nullopt);
        unsetenv("QNBE_ARGV_FILE");
    }
    TempFolder m_dir;
};

TEST_F(Relaunch, AWatcherComesBackAsAPlayerWithAllFifteenFields)
{
    SetCommandLineOverride("\"1|127.0.0.1|7|4242|55|1001|3|1|1|0|\xC6\xE5 title|8000|4|64|9|extra\"");
    ArgvRecord got;
    {
        CGameApp app("qnbe", 31310, 6, 1);
        ASSERT_EQ(app.ParseLaunchCommandLine(), 1);
        ASSERT_EQ(app.IsLookerOn(), 1);
        app.SetRelaunchOnExit(1);
    } // the relaunch runs as the application goes away
    ASSERT_TRUE(WaitForArgvRecord(m_dir / "argv", got));
    ASSERT_EQ(got.argv.size(), 2u);
    EXPECT_EQ(got.argv[0], QNBE_ARGV_RECORDER);
    const std::string& line = got.argv[1];
    EXPECT_EQ(line, "\"1|127.0.0.1|7|4242|55|1001|3|1|0|1|\xC6\xE5 title|8000|4|64|9\"");
    EXPECT_EQ(got.commandLine, line); // what the relaunched client's launch code reads
    // The new process reads the line back to the same place, now as a relaunched player.
    LaunchInfo launch{};
    RoomInfo room{};
    ASSERT_EQ(ParseLaunchLine(line, 31310, launch, room), 15u);
    EXPECT_EQ(launch.lookerOn, 0);
    EXPECT_EQ(launch.relaunched, 1);
    EXPECT_EQ(launch.chairNo, 1);
    EXPECT_EQ(launch.serverPort, 8000);
    EXPECT_EQ(room.roomValue, 9);
}

TEST_F(Relaunch, WithArgsPassesTheTextAsOneArgument)
{
    CGameApp app("qnbe", 31310, 6, 1);
    const std::string record = "/home/u/\xC6\xE5\xC6\xD7/a b;$(x).pjv" + std::string(1100, 'p'); // never cut
    EXPECT_EQ(app.RelaunchWithArgs(record), 1);
    ArgvRecord got;
    ASSERT_TRUE(WaitForArgvRecord(m_dir / "argv", got));
    ASSERT_EQ(got.argv.size(), 2u);
    EXPECT_EQ(got.argv[1], record);
    EXPECT_EQ(got.commandLine, record); // the record path alone, without the executable's path
    EXPECT_EQ(app.IsRelaunched(), 1);
    EXPECT_EQ(app.IsLookerOn(), 0);
}

TEST_F(Relaunch, AMissingExecutableIsReportedAndNothingRuns)
{
    SetExecutablePathOverride("/nonexistent/qnbe");
    CGameApp app("qnbe", 31310, 6, 1);
    EXPECT_EQ(app.Relaunch(), 0);
}

} // namespace
