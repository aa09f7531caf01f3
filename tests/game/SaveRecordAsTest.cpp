// Save-as of a game record through the dialog interface: what the dialog is asked, the file written where the
// user said, a cancel, and the error box of a save that fails.
#include "game/SaveRecordAs.h"
#include "RecordFixtures.h"
#include "TempFolder.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/ExecutableDir.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

namespace {

namespace rf = record_fixtures;

// Answers the save dialog with `answer` (none: cancelled) and every box with OK, keeping what they were asked.
class ScriptedDialogs : public UserDialogs
{
public:
    int MessageBox(void*, const std::string& text, const std::string& caption, unsigned style) override
    {
        boxes.push_back(GbkToUtf8(caption) + ": " + GbkToUtf8(text));
        styles.push_back(style);
        return IDOK;
    }
    bool GetSaveFileName(void*, const std::string& title, const std::string& initialFolder, const std::string& filter,
                         const std::string& proposal, std::string& chosen) override
    {
        asked.push_back({GbkToUtf8(title), initialFolder, GbkToUtf8(filter), proposal});
        if (!answer)
            return false;
        chosen = *answer;
        return true;
    }
    struct Ask {
        std::string title, folder, filter, proposal;
    };
    std::vector<Ask> asked;
    std::vector<std::string> boxes;
    std::vector<unsigned> styles;
    std::optional<std::string> answer;
};

std::string Text(const char8_t* s)
{
    return reinterpret_cast<const char*>(s);
}

class SaveAs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetExecutableDirOverride(folder.Path());
        SetUserDialogs(&dialogs);
        SetLocalTimeHook([] { return LocalTime{2026, 12, 19, 8, 1, 2, 0, 6}; });
    }
    void TearDown() override
    {
        SetLocalTimeHook({});
        SetUserDialogs(nullptr);
        SetExecutableDirOverride("");
    }
    int Save(const std::vector<MoveRecord>& moves, std::string* saved = nullptr)
    {
        return SaveRecordAs(nullptr, rf::Header(), rf::Stay(), moves, saved);
    }

    TempFolder folder;
    ScriptedDialogs dialogs;
};

TEST_F(SaveAs, AsksInTheRecordsFolderAndWritesWhereTheUserSaid)
{
    const std::string records = folder / Text(u8"棋谱");
    dialogs.answer = folder / "chosen/game one.pjv";
    std::filesystem::create_directories(folder / "chosen");
    std::string saved;
    ASSERT_EQ(Save(rf::ShortGame(), &saved), 1);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    const ScriptedDialogs::Ask& ask = dialogs.asked[0];
    EXPECT_EQ(ask.title, Text(u8"保存棋谱"));
    EXPECT_EQ(ask.folder, records);
    EXPECT_EQ(ask.filter, Text(u8"存盘文件(*.pjv)|*.pjv"));
    // The auto-save name: the "/" of the first name cannot take the file out of its folder.
    EXPECT_EQ(ask.proposal, Text(u8"楚河_汉界(三级)_红方((大师))_20261219080102.pjv"));
    EXPECT_EQ(saved, folder / "chosen/game one.pjv");
    const std::vector<unsigned char> expected = rf::Bytes();
    const std::string written = folder.Read("chosen/game one.pjv");
    EXPECT_EQ(std::vector<unsigned char>(written.begin(), written.end()), expected);
    EXPECT_TRUE(dialogs.boxes.empty());

    // A game without moves is saved too: the head and the records of the stay.
    dialogs.answer = folder / "chosen/empty.pjv";
    ASSERT_EQ(Save({}), 1);
    EXPECT_EQ(folder.Read("chosen/empty.pjv").size(), 2844u);
}

TEST_F(SaveAs, CancelWritesNothing)
{
    dialogs.answer.reset();
    EXPECT_EQ(Save(rf::ShortGame()), 0);
    EXPECT_EQ(dialogs.asked.size(), 1u);
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_TRUE(std::filesystem::is_empty(folder / Text(u8"棋谱")));
}

TEST_F(SaveAs, FailedSaveIsToldInAnErrorBox)
{
    // A folder that is not there.
    dialogs.answer = folder / "gone/game.pjv";
    EXPECT_EQ(Save(rf::ShortGame()), 0);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0], Text(u8"保存棋谱: 棋谱没有保存，无法写入文件“game.pjv”。\n"
                                     u8"请确认文件夹存在、可以写入，并且磁盘还有空间。"));
    EXPECT_EQ(dialogs.styles[0], MB_OK | MB_ICONEXCLAMATION);
    EXPECT_FALSE(std::filesystem::exists(folder / "gone"));

    // A name longer than the file system takes: told, and no temporary file is left behind.
    dialogs.answer = folder / (std::string(300, 'a') + ".pjv");
    dialogs.boxes.clear();
    EXPECT_EQ(Save(rf::ShortGame()), 0);
    EXPECT_EQ(dialogs.boxes.size(), 1u);
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

} // namespace
