// Our shipped skins as the client meets them beside its executable (build/app/skins): the skin manager finds both,
// the skin library hands out every named bitmap at its size, and switching skins changes the bitmaps, the
// pictures of skin.ini and the palette.
#include "ShippedSkins.h"
#include "TempFolder.h"
#include "framework/ui/CGameSkinManager.h"
#include "framework/ui/SkinLib.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPalette>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class ShippedSkinsGuiTest : public ::testing::Test
{
protected:
    // Bitmaps and palette are reached through process-wide calls, so a loaded skin is dropped
    // before the next test builds its own manager.
    void TearDown() override { m_manager.UnloadSkin(); }

    TempFolder m_temp;
    // Declared after m_temp because its initializer uses that folder: members are built in this
    // order and destroyed in reverse, so the folder outlives the manager.
    CGameSkinManager m_manager{m_temp / "xq.ini", std::string(QNBE_APP_DIR) + "/"};
};

void ExpectEveryBitmap(const std::string& skin)
{
    for (const SkinImage& entry : SkinImages()) {
        if (entry.bitmapName == nullptr)
            continue;
        SCOPED_TRACE(skin + ": " + entry.bitmapName);
        const QPixmap bitmap = skinppGetBitmapRes(entry.bitmapName);
        // A fatal failure returns from this helper only: the remaining bitmaps are skipped, but
        // the calling test goes on.
        ASSERT_FALSE(bitmap.isNull());
        EXPECT_EQ(bitmap.width(), entry.width);
        EXPECT_EQ(bitmap.height(), entry.height);
    }
}

TEST_F(ShippedSkinsGuiTest, TheManagerFindsBothSkinsAndStartsWithTheDefault)
{
    EXPECT_NE(m_manager.LoadSkin(), 0);
    const auto& installed = m_manager.GetInstalledSkins();
    // Fatal, because the loop below indexes the installed list by positions of the expected one.
    ASSERT_EQ(installed.size(), ShippedSkins().size()) << "skins/image holds no skin.ini and is no skin";
    for (std::size_t i = 0; i < ShippedSkins().size(); ++i) {
        const std::string& path = installed.at(static_cast<int>(i));
        // The skin's folder is the parent of the installed path: one ending in skin1/ and a file
        // name gives skin1.
        EXPECT_EQ(fs::path(path).parent_path().filename(), ShippedSkins()[i].folder);
        EXPECT_EQ(m_manager.GetSkinName(path), Utf8ToGbk(ShippedSkins()[i].name));
    }
    EXPECT_EQ(m_manager.GetCurrentSkinIndex(), 0);
    ExpectEveryBitmap("skin1");
    EXPECT_TRUE(fs::is_regular_file(m_manager.GetJpgResource("TableCloth")));
    EXPECT_TRUE(fs::is_regular_file(m_manager.GetBitmapResource("CommDlgBK")));
    EXPECT_FALSE(m_manager.LoadSkinIcon(installed.at(0)).isNull());
}

TEST_F(ShippedSkinsGuiTest, SwitchingToTheSecondSkinChangesBitmapsPicturesAndPalette)
{
    m_manager.LoadSkin();
    // The wood values are taken as copies before the switch, so they can still be compared
    // afterwards.
    const QImage woodBoard = skinppGetBitmapRes("QPLarge").toImage();
    const std::string woodCloth = m_manager.GetJpgResource("TableCloth");
    const QColor woodWindow = QApplication::palette().color(QPalette::Window);
    const std::uint32_t woodTable = m_manager.GetSkinColor("CommColors", "TableColor", 0);

    const std::string slate = m_manager.GetInstalledSkins().at(1);
    // Both calls are made with the same path: the manager answers the index, picture and colour
    // checks below, the skin library the bitmap checks.
    m_manager.SetSkinPath(slate);
    SkinLibSwitch(slate, 1);

    EXPECT_EQ(m_manager.GetCurrentSkinIndex(), 1);
    ExpectEveryBitmap("skin2");
    // The sampled pixel is half a pitch of 62 from the first centre of the large board at (42,
    // 41): 42 + 31 = 73 and 41 + 31 = 72.
    const QImage slateBoard = skinppGetBitmapRes("QPLarge").toImage();
    // The middle of a square: wood there is light, slate dark.
    EXPECT_GT(qGray(woodBoard.pixel(73, 72)), qGray(slateBoard.pixel(73, 72)) + 60);
    EXPECT_NE(m_manager.GetJpgResource("TableCloth"), woodCloth);
    EXPECT_TRUE(fs::is_regular_file(m_manager.GetJpgResource("TableCloth")));
    EXPECT_NE(QApplication::palette().color(QPalette::Window), woodWindow);
    EXPECT_NE(m_manager.GetSkinColor("CommColors", "TableColor", 0), woodTable);
}

} // namespace
