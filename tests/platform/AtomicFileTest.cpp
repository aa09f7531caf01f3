/*
 * Checks that WriteFileAtomically replaces a file's contents while keeping its permissions, and
 * that a refused write changes nothing in the folder. Each test works in its own TempFolder and
 * counts the directory entries afterwards, so a leftover temporary file shows up as one entry too
 * many.
 */
#include "platform/AtomicFile.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace {

int Entries(const std::string& dir)
{
    int n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir))
        ++n;
    return n;
}

unsigned ModeOf(const std::string& path)
{
    struct stat st {
    };
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(AtomicFile, NewFileGetsTheUsualModeAndReplacedFileKeepsItsOwn)
{
    TempFolder dir;
    const std::string path = dir / "new.bin";
    // The expected mode depends on the process umask, so it is fixed here: 0666 without the bits
    // of 022 is 0644. The old mask goes back after the second write.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(WriteFileAtomically(path, "abc", 3));
    EXPECT_EQ(dir.Read("new.bin"), "abc");
    EXPECT_EQ(ModeOf(path), 0644u);

    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    ASSERT_TRUE(WriteFileAtomically(path, "", 0));
    ::umask(mask);
    EXPECT_EQ(dir.Read("new.bin"), "");
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(Entries(dir.Path()), 1); // the temporary file became the target
}

TEST(AtomicFile, FailureLeavesTheTargetAndNoTemporaryFile)
{
    TempFolder dir;
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(dir / "missing/x.bin", "abc", 3, &error));
    EXPECT_NE(error.find("cannot create the file"), std::string::npos) << error;
    EXPECT_FALSE(WriteFileAtomically(dir.Path() + "/", "abc", 3, &error));
    EXPECT_EQ(error, "no file name");

    // A folder in the target's place cannot be replaced by a file: the rename fails, the folder stays.
    const std::string folder = dir / "folder";
    std::filesystem::create_directory(folder);
    EXPECT_FALSE(WriteFileAtomically(folder, "abc", 3, &error));
    EXPECT_NE(error.find("cannot replace the file"), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(Entries(dir.Path()), 1);
}

TEST(AtomicFile, LongestNameTheFolderTakesCanBeWritten)
{
    TempFolder dir;
    // 255 bytes is the usual limit for one file name on Linux, so a temporary name made by
    // lengthening this one would not fit.
    const std::string name(255, 'n');
    ASSERT_TRUE(WriteFileAtomically(dir / name, "x", 1));
    EXPECT_EQ(dir.Read(name), "x");
    EXPECT_EQ(Entries(dir.Path()), 1);
}

} // namespace
