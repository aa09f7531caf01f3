/*
 * Checks how the system folder is chosen, how a path is cut to its directory, and how folders are
 * created and listed. The first test removes one source after another from a ranking: override,
 * QNBE_SYSTEM_DIR, an absolute XDG_CONFIG_HOME, then .config under HOME. Its steps build on each
 * other's environment, so their order matters.
 */
#include "platform/Folders.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(Folders, SystemFolderFromTheEnvironment)
{
    const char* home = std::getenv("HOME");
    // Copied because a later setenv may invalidate the pointer that getenv returned.
    const std::string savedHome = home ? home : "";
    setenv("HOME", "/home/someone", 1);
    unsetenv("QNBE_SYSTEM_DIR");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(GetSystemDir(), "/home/someone/.config");
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    EXPECT_EQ(GetSystemDir(), "/home/someone/.config");
    setenv("XDG_CONFIG_HOME", "/xdg/conf/", 1);
    EXPECT_EQ(GetSystemDir(), "/xdg/conf");
    setenv("QNBE_SYSTEM_DIR", "/srv/qnbe-system", 1);
    EXPECT_EQ(GetSystemDir(), "/srv/qnbe-system");
    SetSystemDirOverride("/tmp/override/");
    EXPECT_EQ(GetSystemDir(), "/tmp/override");
    // An empty override counts as none, so the environment variable decides again.
    SetSystemDirOverride("");
    EXPECT_EQ(GetSystemDir(), "/srv/qnbe-system");
    unsetenv("QNBE_SYSTEM_DIR");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", savedHome.c_str(), 1);
}

TEST(Folders, DirectoryOfAPath)
{
    struct Case {
        const char* path;
        const char* want;
    };
    for (Case c :
         {Case{"/opt/platform/lobby", "/opt/platform/"}, {"/lobby", "/"}, {"lobby", ""}, {"", ""}, {"a/b/", "a/b/"}})
        EXPECT_EQ(DirectoryOf(c.path), c.want) << c.path;
}

TEST(Folders, CreateAndListFolders)
{
    TempFolder dir;
    EXPECT_TRUE(CreateFolder(dir / "temp"));
    EXPECT_TRUE(CreateFolder(dir / "temp")); // already there
    EXPECT_TRUE(CreateFolder(dir / "Sound/1b/deep"));
    EXPECT_TRUE(CreateFolder(dir / "Sound/0a"));
    // A plain file whose name would sort between the two folders; the listing must leave it out.
    dir.Write("Sound/0file", "not a folder");
    EXPECT_TRUE(FolderExists(dir / "temp"));
    EXPECT_FALSE(FolderExists(dir / "Sound/0file"));
    EXPECT_EQ(ListSubfolders(dir / "Sound"), (std::vector<std::string>{"0a", "1b"}));
    EXPECT_TRUE(ListSubfolders(dir / "missing").empty());
    dir.Write("blocker", "x");
    // Fails because the parent is a regular file.
    EXPECT_FALSE(CreateFolder(dir / "blocker/sub"));
    EXPECT_FALSE(CreateFolder(""));
}

} // namespace
