#include "platform/Process.h"

#include "ArgvRecord.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace {

TEST(Process, SpawnPassesEveryArgumentAsItIsWithoutAShell)
{
    TempFolder dir;
    const std::string record = dir / "argv";
    setenv("QNBE_ARGV_FILE", record.c_str(), 1);
    // A descriptor this process leaves open across exec must not reach the child.
    int leaked = open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 3);

    const std::vector<std::string> args = {"\"1|host|7\"", "two words",       "", "$(touch " + dir / "pwned" + ")",
                                           "a;b|c>d",      "\xC6\xE5\xC6\xD7"};
    ASSERT_TRUE(SpawnProcess(QNBE_ARGV_RECORDER, args));
    ArgvRecord got;
    ASSERT_TRUE(WaitForArgvRecord(record, got));
    close(leaked);
    ASSERT_EQ(got.argv.size(), args.size() + 1);
    EXPECT_EQ(got.argv[0], QNBE_ARGV_RECORDER);
    for (std::size_t i = 0; i < args.size(); ++i)
        EXPECT_EQ(got.argv[i + 1], args[i]) << i;
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
    // The child reads its arguments back as one line joined by blanks.
    EXPECT_EQ(got.commandLine, "\"1|host|7\" two words  $(touch " + dir / "pwned" + ") a;b|c>d \xC6\xE5\xC6\xD7");
    EXPECT_EQ(got.fds.find(std::to_string(leaked) + ","), std::string::npos) << got.fds;
    unsetenv("QNBE_ARGV_FILE");
}

TEST(Process, SpawnFailsForAMissingProgramAndNeverSearchesThePath)
{
    EXPECT_FALSE(SpawnProcess("/nonexistent/qnbe-no-such-program", {}));
    EXPECT_FALSE(SpawnProcess("true", {})); // a bare name is a path relative to the current folder, not PATH
    EXPECT_FALSE(SpawnProcess("", {}));
}

TEST(Process, TheHookSeesWhatWouldBeStarted)
{
    std::string program;
    std::vector<std::string> args;
    SetSpawnHook([&](const std::string& p, const std::vector<std::string>& a) {
        program = p;
        args = a;
        return true;
    });
    EXPECT_TRUE(SpawnProcess("/opt/x", {"a"}));
    SetSpawnHook({});
    EXPECT_EQ(program, "/opt/x");
    EXPECT_EQ(args, std::vector<std::string>{"a"});
}

TEST(Process, CommandLineAndExecutablePath)
{
    // The test program is started by CTest or by hand with its own arguments; the override answers instead.
    SetCommandLineOverride(std::string("\"1|a\""));
    EXPECT_EQ(GetCommandLine(), "\"1|a\"");
    SetCommandLineOverride(std::nullopt);

    const std::string exe = GetExecutablePath();
    EXPECT_NE(exe.find("platform_unit_tests"), std::string::npos) << exe;
    SetExecutablePathOverride("/opt/qnbe/qnbe");
    EXPECT_EQ(GetExecutablePath(), "/opt/qnbe/qnbe");
    SetExecutablePathOverride("");
    EXPECT_EQ(GetExecutablePath(), exe);
}

} // namespace
