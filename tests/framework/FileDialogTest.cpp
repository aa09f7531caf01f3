#include "framework/FileDialog.h"

#include "platform/Dialogs.h"

#include <gtest/gtest.h>

namespace {

// Answers the save dialog with a fixed path (empty: cancelled) and keeps what it was asked.
class SaveAnswer : public UserDialogs
{
public:
    explicit SaveAnswer(std::string path) : m_path(std::move(path)) { SetUserDialogs(this); }
    ~SaveAnswer() override { SetUserDialogs(nullptr); }
    int MessageBox(void*, const std::string&, const std::string&, unsigned) override { return IDOK; }
    bool GetSaveFileName(void*, const std::string& title, const std::string& folder, const std::string& filter,
                         const std::string& proposal, std::string& chosen) override
    {
        asked = title + "|" + folder + "|" + filter + "|" + proposal;
        if (m_path.empty())
            return false;
        chosen = m_path;
        return true;
    }
    std::string asked;

private:
    std::string m_path;
};

TEST(SaveFileDialog, SplitsTheChoiceIntoFolderAndName)
{
    SaveAnswer answer("/home/u/records/my game.pjv");
    std::string name = "proposal.pjv";
    std::string folder = "stale";
    EXPECT_NE(SaveFileDialog(nullptr, "title", "/home/u", "f|*.pjv", name, folder), 0);
    EXPECT_EQ(answer.asked, "title|/home/u|f|*.pjv|proposal.pjv");
    EXPECT_EQ(folder, "/home/u/records/");
    EXPECT_EQ(name, "my game.pjv");
}

TEST(SaveFileDialog, CancelledKeepsTheNameAndEmptiesTheFolder)
{
    SaveAnswer answer("");
    std::string name = "proposal.pjv";
    std::string folder = "stale";
    EXPECT_EQ(SaveFileDialog(nullptr, "title", "/home/u", "", name, folder), 0);
    EXPECT_EQ(name, "proposal.pjv");
    EXPECT_EQ(folder, "");
}

} // namespace
