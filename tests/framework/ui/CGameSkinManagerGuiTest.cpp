#include "framework/ui/CGameSkinManager.h"

#include "SkinFixture.h"
#include "framework/ui/CIconMenu.h"
#include "framework/ui/SkinLib.h"
#include "platform/IniFile.h"
#include "platform/Text.h"
#include "platform/qt/QtText.h"

#include <QAction>
#include <QApplication>
#include <QPalette>

#include <filesystem>

#include <gtest/gtest.h>

namespace {

class SkinManagerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        SkinLibUnload();
        SetPopupMenuRunner({});
    }
    CGameSkinManager Manager() { return CGameSkinManager(skins.GameIni(), skins.ExeDir()); }
    std::string StoredPath() const { return GetPrivateProfileString("SKIN", "Path", "", skins.GameIni()); }

    SkinFixture skins;
};

QRgb Probe(const QPixmap& pixmap)
{
    return pixmap.isNull() ? 0 : pixmap.toImage().pixel(0, 0) | 0xFF000000;
}

TEST_F(SkinManagerTest, ScanIndexesFoldersWithSkinIniInNameOrder)
{
    skins.AddSkin("skin2", "[SKIN]\nName=二\n");
    skins.AddSkin("Alpha", "[SKIN]\nName=A\n", "Skin.INI"); // made on Windows
    skins.AddSkin("skin1", "[SKIN]\nName=一\n");
    skins.Write("skins/empty/readme.txt", "no skin here");
    skins.Write("skins/loose.ini", "[SKIN]\n");
    CGameSkinManager manager = Manager();
    manager.ScanSkins();
    const auto& installed = manager.GetInstalledSkins();
    ASSERT_EQ(installed.size(), 3U);
    EXPECT_EQ(installed.at(0), skins.Root() / "skins/Alpha/Skin.INI");
    EXPECT_EQ(installed.at(1), skins.SkinIni("skin1"));
    EXPECT_EQ(installed.at(2), skins.SkinIni("skin2"));
    EXPECT_EQ(manager.GetSkinName(installed.at(0)), "A");
    EXPECT_EQ(manager.GetSkinName(installed.at(2)), Gbk(u8"二"));
}

TEST_F(SkinManagerTest, LoadSkinTakesTheStoredSkinOrFallsBackToSkin1AndStoresIt)
{
    const std::string skin1 = skins.AddSkin("skin1", "[SKIN]\nName=一\n");
    const std::string skin2 = skins.AddSkin("skin2", "[SKIN]\nName=二\n");
    {
        SCOPED_TRACE("nothing stored");
        CGameSkinManager manager = Manager();
        EXPECT_EQ(manager.LoadSkin(), 1);
        EXPECT_EQ(manager.GetSkinPath(), skin1);
        EXPECT_EQ(StoredPath(), skin1);
        EXPECT_EQ(SkinLibCurrentSkin(), skin1);
        EXPECT_EQ(manager.GetCurrentSkinIndex(), 0);
    }
    {
        SCOPED_TRACE("a stored skin that exists is taken, the INI left alone");
        WritePrivateProfileString("SKIN", "Path", skin2.c_str(), skins.GameIni());
        const std::string before = skins.Root().Read("xq.ini");
        CGameSkinManager manager = Manager();
        manager.LoadSkin();
        EXPECT_EQ(manager.GetSkinPath(), skin2);
        EXPECT_EQ(manager.GetCurrentSkinIndex(), 1);
        EXPECT_EQ(skins.Root().Read("xq.ini"), before);
    }
    {
        SCOPED_TRACE("a stored skin that vanished falls back and is rewritten");
        WritePrivateProfileString("SKIN", "Path", (skins.Root() / "skins/gone/skin.ini").c_str(), skins.GameIni());
        CGameSkinManager manager = Manager();
        manager.LoadSkin();
        EXPECT_EQ(manager.GetSkinPath(), skin1);
        EXPECT_EQ(StoredPath(), skin1);
    }
    {
        SCOPED_TRACE("unload");
        CGameSkinManager manager = Manager();
        manager.LoadSkin();
        manager.UnloadSkin();
        EXPECT_FALSE(manager.HasSkin());
        EXPECT_TRUE(SkinLibCurrentSkin().empty());
    }
}

TEST_F(SkinManagerTest, WithoutAnySkinEveryReaderGivesItsDefault)
{
    CGameSkinManager manager = Manager();
    EXPECT_EQ(manager.LoadSkin(), 0);
    EXPECT_FALSE(manager.HasSkin());
    EXPECT_TRUE(manager.GetInstalledSkins().empty());
    EXPECT_EQ(manager.GetSkinDir(), "");
    EXPECT_EQ(manager.GetJpgResource("TableCloth"), "");
    EXPECT_EQ(manager.GetBitmapResource("CommDlgBK"), "");
    EXPECT_EQ(manager.GetSkinName(skins.SkinIni("none")), Gbk(u8"方案"));
    EXPECT_EQ(manager.GetSkinColor("CommColors", "WaitBarfg", 0x1A462E), 0x1A462EU);
    EXPECT_EQ(manager.GetSkinColor("CommColors", "TableColor", 0), 0U);
    EXPECT_EQ(manager.GetDlgBarLeftWidth(), 0);
    EXPECT_EQ(manager.GetAdvertLeft(), 3);
    EXPECT_EQ(manager.GetAdvertTop(), 3);
    EXPECT_EQ(manager.GetButtonWidth(), 0);
    EXPECT_EQ(manager.GetButtonHeight(), 0);
    EXPECT_EQ(manager.GetSplitterWidth(), 8);
    EXPECT_EQ(manager.GetSplitterHeight(), 6);
    SkinFrameColors colors;
    manager.GetFrameColors(colors);
    EXPECT_EQ(colors.leftIn, 0U);
    EXPECT_EQ(colors.leftOut, 8421504U);
    EXPECT_EQ(colors.rightIn, 13160660U);
    EXPECT_EQ(colors.rightOut, 16777215U);
    EXPECT_TRUE(manager.LoadSkinIcon(skins.SkinIni("none")).isNull());
    EXPECT_TRUE(skinppGetBitmapRes("QPLarge").isNull());
}

TEST_F(SkinManagerTest, ReadsTheValuesOfASkinIni)
{
    const std::string ini = skins.AddSkin("skin1", "[SKIN]\nName=  经典  \n"
                                                   "[JPGResource]\nTableCloth=Cloth.JPG\nMissing=nothing.jpg\n"
                                                   "Up=../../xq.ini\nAbsolute=/etc/hostname\nWindows=C:\\x.jpg\n"
                                                   "Deep=img\\Sub\\Floor.PNG\nEmpty=\n"
                                                   "[BitmapResource]\nCommDlgBK=commdlgbk.bmp\nDlgBarBKLeftWidth=12\n"
                                                   "[DLGBAR]\nAdvertLeft=7\nAdvertTop=x\nBTNWidth=40\nBTNHeight=22\n"
                                                   "[SPLITTER]\nVerWidth=5\nHorHeight=4\n"
                                                   "[FRAMECOLOR]\nLeftOut=1 2 3\nLeftIn=9\nRightIn=256 257 258\n"
                                                   "[CommColors]\nWaitBarfg=46 70 26\nTableColor= 141 143 80 \n");
    const std::string cloth = skins.AddImage("skin1", "cloth.jpg", Qt::green);
    const std::string floor = skins.AddImage("skin1", "IMG/sub/floor.png", Qt::blue);
    const std::string dlg = skins.AddImage("skin1", "commdlgbk.bmp", Qt::red);
    std::filesystem::create_symlink("/etc/hostname", skins.Root() / "skins/skin1/link.jpg");
    WritePrivateProfileString("JPGResource", "Link", "link.jpg", ini);
    CGameSkinManager manager = Manager();
    ASSERT_EQ(manager.LoadSkin(), 1);
    const std::string folder = skins.Root() / "skins/skin1/";
    EXPECT_EQ(manager.GetSkinDir(), folder);
    EXPECT_EQ(manager.GetSkinName(ini), Gbk(u8"经典"));
    struct Case {
        const char* key;
        std::string want;
    };
    const Case cases[] = {
        {"TableCloth", cloth}, // letter case of the file differs
        {"Deep", floor},       // backslashes of a Windows skin, case of every part
        {"Missing", folder},   // no such file: nothing to load
        {"Up", folder},        // ".." refused
        {"Absolute", folder},  // absolute refused
        {"Windows", folder},   // drive letter refused
        {"Link", folder},      // a link out of the folder refused
        {"Empty", folder},
        {"NoSuchKey", folder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(manager.GetJpgResource(c.key), c.want);
    }
    EXPECT_EQ(manager.GetBitmapResource("CommDlgBK"), dlg);
    EXPECT_EQ(manager.GetDlgBarLeftWidth(), 12);
    EXPECT_EQ(manager.GetAdvertLeft(), 7);
    EXPECT_EQ(manager.GetAdvertTop(), 0); // present but no number
    EXPECT_EQ(manager.GetButtonWidth(), 40);
    EXPECT_EQ(manager.GetButtonHeight(), 22);
    EXPECT_EQ(manager.GetSplitterWidth(), 5);
    EXPECT_EQ(manager.GetSplitterHeight(), 4);
    SkinFrameColors colors;
    manager.GetFrameColors(colors);
    EXPECT_EQ(colors.leftOut, 0x030201U);
    EXPECT_EQ(colors.leftIn, 0x090909U);   // one number repeats
    EXPECT_EQ(colors.rightIn, 0x020100U);  // each number by its low byte
    EXPECT_EQ(colors.rightOut, 16777215U); // missing
    EXPECT_EQ(manager.GetSkinColor("CommColors", "WaitBarfg", 0), 0x1A462EU);
    EXPECT_EQ(manager.GetSkinColor("CommColors", "WaitBarbg", 0x429473), 0x429473U);
    EXPECT_EQ(manager.GetSkinColor("CommColors", "TableColor", 0), 0x508F8DU);
}

TEST_F(SkinManagerTest, SkinLibraryFindsBitmapsByNameInAnyLetterCase)
{
    skins.AddSkin("skin1", "[SKIN]\nName=一\n[SkinLib]\nQPLarge=Pieces\\QP.PNG\nXqLarge=../skin2/xq.png\n"
                           "QiPan0=missing.png\n[Palette]\nWindow=10 20 30\nHighlight=200 0 0\n");
    skins.AddImage("skin1", "pieces/qp.png", Qt::red);
    skins.AddImage("skin1", "splitterverbk.png", Qt::green);
    skins.AddImage("skin1", "SPLITTERHORBK.BMP", Qt::blue);
    skins.AddImage("skin1", "QiPan0.png", Qt::yellow); // a key that names another file decides
    skins.AddImage("skin2", "xq.png", Qt::cyan);
    const QColor windowBefore = QApplication::palette().color(QPalette::Window);
    CGameSkinManager manager = Manager();
    ASSERT_EQ(manager.LoadSkin(), 1);
    EXPECT_EQ(Probe(skinppGetBitmapRes("qplarge")), qRgb(255, 0, 0));
    EXPECT_EQ(Probe(skinppGetBitmapRes("SplitterVerBK")), qRgb(0, 255, 0));
    EXPECT_EQ(Probe(skinppGetBitmapRes("SplitterHorBK")), qRgb(0, 0, 255));
    EXPECT_EQ(skinppGetBitmapRes("SplitterHorBK").size(), QSize(8, 6));
    EXPECT_TRUE(skinppGetBitmapRes("XqLarge").isNull()); // escapes the folder
    EXPECT_TRUE(skinppGetBitmapRes("QiPan0").isNull());
    EXPECT_TRUE(skinppGetBitmapRes("../skin2/xq").isNull());
    EXPECT_TRUE(skinppGetBitmapRes("Nothing").isNull());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(10, 20, 30));
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), QColor(200, 0, 0));
    manager.UnloadSkin();
    EXPECT_TRUE(skinppGetBitmapRes("qplarge").isNull());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), windowBefore);
}

TEST_F(SkinManagerTest, SwitchingBetweenTwoSkins)
{
    const std::string skin1 = skins.AddSkin("skin1", "[SKIN]\nName=经典\n[Palette]\nWindow=1 1 1\n");
    const std::string skin2 = skins.AddSkin("skin2", "[SKIN]\nName=青花\n[Palette]\nWindow=2 2 2\n");
    skins.AddImage("skin1", "SplitterVerBK.png", Qt::red);
    skins.AddImage("skin2", "SplitterVerBK.png", Qt::blue);
    CGameSkinManager manager = Manager();
    manager.LoadSkin();
    EXPECT_EQ(Probe(skinppGetBitmapRes("SplitterVerBK")), qRgb(255, 0, 0));

    // The current skin and commands outside the skins are ignored.
    EXPECT_EQ(manager.GetSkinForCommand(ID_SKIN_FIRST + 0), "");
    EXPECT_EQ(manager.GetSkinForCommand(ID_SKIN_FIRST + 2), "");
    EXPECT_EQ(manager.GetSkinForCommand(ID_MORE_SKINS), "");
    const std::string chosen = manager.GetSkinForCommand(ID_SKIN_FIRST + 1);
    ASSERT_EQ(chosen, skin2);
    manager.SetPendingSkin(chosen);
    ASSERT_EQ(manager.SwitchSkin(manager.GetPendingSkin()), 1);
    EXPECT_EQ(manager.GetSkinPath(), skin2);
    EXPECT_EQ(StoredPath(), skin2);
    EXPECT_EQ(manager.GetCurrentSkinIndex(), 1);
    EXPECT_EQ(Probe(skinppGetBitmapRes("SplitterVerBK")), qRgb(0, 0, 255));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(2, 2, 2));
    EXPECT_EQ(manager.GetSkinForCommand(ID_SKIN_FIRST + 0), skin1);

    std::filesystem::remove(skin1);
    EXPECT_EQ(manager.GetSkinForCommand(ID_SKIN_FIRST + 0), ""); // vanished since the scan
    EXPECT_EQ(manager.SwitchSkin(skin1), 0);
    EXPECT_EQ(manager.GetSkinPath(), skin2);
}

TEST_F(SkinManagerTest, SkinMenuListsTheFirst64SkinsAndIsAnsweredByTheRunner)
{
    for (int i = 0; i < 70; ++i)
        skins.AddSkin("s" + std::to_string(100 + i), "[SKIN]\nName=皮肤" + std::to_string(i) + "\n");
    WritePrivateProfileString("SKIN", "Path", skins.SkinIni("s102").c_str(), skins.GameIni());
    CGameSkinManager manager = Manager();
    manager.LoadSkin();
    ASSERT_EQ(manager.GetInstalledSkins().size(), 70U);
    EXPECT_EQ(manager.GetSkinForCommand(ID_SKIN_FIRST + 64), ""); // index 64 is never offered

    QPoint shownAt;
    SetPopupMenuRunner([&](CIconMenu& menu, const QPoint& at, QWidget*) {
        shownAt = at;
        EXPECT_EQ(menu.GetMenuItemCount(), 64 + 2);
        for (int i = 0; i < 64; ++i) {
            EXPECT_EQ(menu.GetMenuItemID(i), ID_SKIN_FIRST + i);
            EXPECT_EQ(menu.GetItemRecord(i)->text, QString::fromUtf8("皮肤") + QString::number(i));
            EXPECT_EQ(menu.GetItemAction(i)->isChecked(), i == 2);
        }
        EXPECT_TRUE(menu.GetItemRecord(64)->flags & MF_SEPARATOR);
        EXPECT_EQ(menu.GetMenuItemID(65), ID_MORE_SKINS);
        EXPECT_EQ(menu.GetItemRecord(65)->text, QString::fromUtf8("更多皮肤..."));
        int position = 0;
        EXPECT_EQ(menu.FindMenuForCommand(ID_SKIN_PLACEHOLDER, &position), nullptr);
        EXPECT_EQ(position, -1);
        return ID_SKIN_FIRST + 5;
    });
    EXPECT_EQ(manager.ShowSkinMenu(40, 50, nullptr), ID_SKIN_FIRST + 5);
    EXPECT_EQ(shownAt.y(), 50);
}

TEST_F(SkinManagerTest, SkinMenuWithoutSkinsOffersOnlyMoreSkins)
{
    CGameSkinManager manager = Manager();
    manager.LoadSkin();
    int count = -1;
    SetPopupMenuRunner([&](CIconMenu& menu, const QPoint&, QWidget*) {
        count = menu.GetMenuItemCount();
        EXPECT_EQ(menu.GetMenuItemID(0), ID_MORE_SKINS);
        return 0;
    });
    EXPECT_EQ(manager.ShowSkinMenu(0, 0, nullptr), 0);
    EXPECT_EQ(count, 1);
}

} // namespace
