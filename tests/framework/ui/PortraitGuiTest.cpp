/*
 * Checks that portrait bitmaps are loaded into a large and a small list, with teal made
 * transparent and a fallback for files that cannot be used. The bitmaps are built byte by byte, so
 * the tests need no image files. The first test fills the lists directly; the second lets the
 * application find the files through the ini entry in the overridden system folder and map
 * portrait ids to list indexes.
 */
#include "framework/CGameApp.h"
#include "framework/ui/QtPortraitLists.h"

#include "TempFolder.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

// A 24-bit bottom-up BMP of `side` x `side` pixels: teal everywhere but a red square in the top-left quarter.
std::string TealBmp(int side)
{
    // Rows of a BMP are padded to a multiple of 4 bytes. A side of 5 needs 15 bytes and gets 16; a
    // side of 32 needs 96 and gets no padding.
    const int row = (side * 3 + 3) & ~3;
    // The 54 bytes are the 14-byte file header and the 40-byte info header; the pixels follow them
    // directly.
    const int size = 54 + row * side;
    std::string b(static_cast<std::size_t>(size), '\0');
    // Writes the low n bytes of v with the lowest first, the byte order BMP uses.
    auto put = [&](int at, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b[static_cast<std::size_t>(at + i)] = static_cast<char>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, static_cast<std::uint32_t>(size), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(side), 4);
    // A positive height means that the rows are stored from the bottom up.
    put(22, static_cast<std::uint32_t>(side), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (int y = 0; y < side; ++y) { // y counts from the bottom row
        for (int x = 0; x < side; ++x) {
            // Since y counts from the bottom, the upper half of the picture is y >= side / 2.
            const bool red = x < side / 2 && y >= side / 2;
            const int at = 54 + y * row + x * 3;     // B, G, R
            put(at, red ? 0xFF0000u : 0x008080u, 3); // little-endian B, G, R
        }
    }
    return b;
}

TEST(Portraits, BitmapWithTealTransparentAndAFallbackForMissingFiles)
{
    TempFolder dir;
    const std::string bmp = dir.Write("5_0.bmp", TealBmp(32));
    dir.Write("6_0.bmp", "not a bitmap");
    QtPortraitLists lists;
    // Add gives each path the next index even when the file is missing, is no bitmap or has no
    // name, so indexes stay in step with the calls.
    EXPECT_EQ(lists.Add(bmp), 0);
    EXPECT_EQ(lists.Add(dir / "missing_0.bmp"), 1);
    EXPECT_EQ(lists.Add(dir / "6_0.bmp"), 2);
    EXPECT_EQ(lists.Add(""), 3);
    EXPECT_EQ(lists.Count(), 4);

    const QImage large = lists.Large(0);
    ASSERT_EQ(large.size(), QSize(32, 32));
    EXPECT_EQ(qAlpha(large.pixel(31, 31)), 0); // teal is transparent
    EXPECT_EQ(large.pixel(2, 2), qRgba(255, 0, 0, 255));
    EXPECT_EQ(lists.Small(0).size(), QSize(16, 16));
    EXPECT_EQ(qAlpha(lists.Small(0).pixel(15, 15)), 0);
    for (int i : {1, 2, 3}) {
        EXPECT_EQ(lists.Large(i), QtPortraitLists::FallbackPortrait()) << i;
        EXPECT_EQ(lists.Small(i).size(), QSize(16, 16));
    }
    // With four entries the valid indexes are 0 to 3; on either side of them a null image comes
    // back and not the fallback.
    EXPECT_TRUE(lists.Large(4).isNull());
    EXPECT_TRUE(lists.Small(-1).isNull());

    // A larger bitmap is scaled into the lists.
    EXPECT_EQ(lists.Add(dir.Write("big_0.bmp", TealBmp(64))), 4);
    EXPECT_EQ(lists.Large(4).size(), QSize(32, 32));
}

TEST(Portraits, TheApplicationLoadsSeatPortraitsFromThePlatformFolder)
{
    TempFolder system;
    TempFolder platform;
    SetSystemDirOverride(system.Path());
    WritePrivateProfileString("SYSTEM", "ExePath", (platform / "lobby").c_str(), system / "wmrh.ini");
    platform.Write("Share/Image/portrait/5_0.bmp", TealBmp(32));

    CGameApp app("qnbe", 31310, 6, 1);
    // The display is attached before the portraits are loaded. The static_cast below relies on it
    // to have supplied a QtPortraitLists, as nothing checks the type at run time.
    AttachQtDisplay(app);
    const int height = QGuiApplication::primaryScreen()->geometry().height();
    EXPECT_EQ(app.IsSmallScreen(), height <= 600 ? 1 : 0);
    app.Seats()[0].userId = 7;
    app.Seats()[0].portraitId = 5;
    app.Seats()[1].userId = 8;
    app.Seats()[1].portraitId = 9; // no such file: the fallback
    app.ReloadSeatPortraits();
    SetSystemDirOverride("");
    auto* lists = static_cast<QtPortraitLists*>(app.GetPortraitLists());
    ASSERT_NE(lists, nullptr);
    // Two seats have users and different portrait ids, so two entries are wanted; the seats left
    // untouched add none.
    EXPECT_EQ(lists->Count(), 2);
    EXPECT_EQ(lists->Large(app.GetPortraitIndex(5)).pixel(2, 2), qRgba(255, 0, 0, 255));
    EXPECT_EQ(lists->Large(app.GetPortraitIndex(9)), QtPortraitLists::FallbackPortrait());
    // Id 9 already has an entry, even though it is only the fallback, so asking again adds
    // nothing.
    app.LoadPortrait(9);
    EXPECT_EQ(lists->Count(), 2); // loaded once
}

} // namespace
