// The skins we ship (resources/skins, drawn by tools/make_skins.py): every image loads through the image kit at
// the size the client's drawing expects, colour-keyed pictures hold their key and no alpha, skin.ini names the
// files, the board lines run through the square centres the board computes, and the build's copy beside the
// executable is complete.
#include "ShippedSkins.h"
#include "platform/CImageKit.h"
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The order is used again below: names[0] and names[1] belong to these two folders.
const char* const kSkins[] = {"skin1", "skin2"};

std::string SkinsDir() { return ShippedSkinsDir(); }
std::string SkinDir(const char* skin) { return SkinsDir() + "/" + skin; }

// A failed load is reported here with the kit's own error text but is not fatal, so the caller
// gets the image back in any case and decides whether to go on. Leaving the format Unknown lets
// the same call serve the png, bmp and jpg files.
CImageKit LoadImage(const std::string& path)
{
    CImageKit image;
    EXPECT_NE(image.Load(path, ImageFormat::Unknown), 0) << path << ": " << image.GetLastError();
    return image;
}

// The match is exact: (254, 0, 255) is not key. Any kind but KeyGreen is compared with magenta, so
// pass only the two keyed kinds.
bool IsKey(const ImagePixel& p, Kind kind)
{
    if (kind == Kind::KeyGreen)
        return p.r == 0 && p.g == 255 && p.b == 0;
    return p.r == 255 && p.g == 0 && p.b == 255;
}

TEST(SkinImagesTest, EveryImageLoadsAtItsSizeWithTheTransparencyItsDrawingUses)
{
    for (const char* skin : kSkins) {
        for (const SkinImage& entry : SkinImages()) {
            SCOPED_TRACE(std::string(skin) + "/" + entry.file);
            const CImageKit image = LoadImage(SkinDir(skin) + "/" + entry.file);
            // Fatal for the whole test: after the first unreadable image no later image or skin is
            // looked at.
            ASSERT_TRUE(image.IsValid());
            EXPECT_EQ(image.GetWidth(), entry.width);
            EXPECT_EQ(image.GetHeight(), entry.height);
            switch (entry.kind) {
            case Kind::Opaque:
                EXPECT_FALSE(image.AlphaIsValid());
                break;
            case Kind::KeyMagenta:
            case Kind::KeyGreen:
                EXPECT_FALSE(image.AlphaIsValid()) << "a colour-keyed copy would ignore an alpha plane";
                // Only the corner pixel is tested here; the piece sheets get a check for each cell
                // further down.
                EXPECT_TRUE(IsKey(image.GetPixelColor(0, 0), entry.kind));
                break;
            case Kind::Alpha: {
                EXPECT_TRUE(image.AlphaIsValid());
                // The smallest alpha must be exactly 0, so at least one pixel is fully
                // transparent. A plane whose values run from 1 to 255 fails.
                const std::vector<std::uint8_t> plane = image.AlphaGetPlane();
                EXPECT_EQ(*std::min_element(plane.begin(), plane.end()), 0) << "a shape, not a rectangle";
                break;
            }
            }
        }
    }
}

TEST(SkinImagesTest, SkinIniNamesEveryFileOfTheSkinLibraryAndThePictures)
{
    std::vector<std::string> names;
    for (const char* skin : kSkins) {
        SCOPED_TRACE(skin);
        IniFile ini(SkinDir(skin) + "/skin.ini");
        ASSERT_TRUE(ini.Load());
        // A missing key gives the empty default, which the next check reports.
        names.push_back(ini.GetString("SKIN", "Name", ""));
        EXPECT_FALSE(names.back().empty());
        EXPECT_EQ(ini.GetString("JPGResource", "TableCloth", ""), "tablecloth.jpg");
        EXPECT_EQ(ini.GetString("BitmapResource", "CommDlgBK", ""), "commdlgbk.bmp");
        // These colours only have to be present; their text is not parsed.
        for (const char* key : {"WaitBarfg", "WaitBarbg", "TableColor"})
            EXPECT_FALSE(ini.GetString("CommColors", key, "").empty()) << key;
        // The names must match the table exactly, letter case included.
        for (const SkinImage& entry : SkinImages()) {
            if (entry.bitmapName != nullptr) {
                EXPECT_EQ(ini.GetString("SkinLib", entry.bitmapName, ""), entry.file) << entry.bitmapName;
            }
        }
        EXPECT_TRUE(fs::is_regular_file(SkinDir(skin) + "/skin.ico"));
    }
    EXPECT_NE(names[0], names[1]) << "the skin menu tells the skins apart by name";
}

// The square centres as the board computes them (large and small layouts).
struct Layout {
    const char* file;
    // Distance between neighbouring centres, the same across and down.
    int pitch;
    // x0 and y0 are the centre of the top-left crossing.
    int x0;
    int y0;
    // Centre of row 5, the first below the river. It has its own value because the river gap
    // differs from the pitch: on the large board row 4 lies at 41 + 4 * 62 = 289 and row 5 at 354,
    // 65 apart instead of 62.
    int y5;
};
const Layout kLayouts[] = {{"qplarge.png", 62, 42, 41, 354}, {"qpsmall.png", 43, 40, 42, 260}};

// Integer brightness from 0 to 255, as the weights add up to 1000. Pure red gives 255 * 299 / 1000
// = 76.
int Luma(const ImagePixel& p) { return (p.r * 299 + p.g * 587 + p.b * 114) / 1000; }

TEST(SkinImagesTest, BoardLinesCrossWhereTheBoardCentresItsPieces)
{
    // A piece picture is drawn from centre - (size + 1) / 2, so its middle pixel lies one pixel left of and
    // above the computed centre; the lines of the board cross on that pixel. The middle of each square (away
    // from the river text and the palace diagonals) shows the board itself.
    for (const char* skin : kSkins) {
        for (const Layout& lay : kLayouts) {
            SCOPED_TRACE(std::string(skin) + "/" + lay.file);
            const CImageKit board = LoadImage(SkinDir(skin) + "/" + lay.file);
            ASSERT_TRUE(board.IsValid());
            // Rows 0 to 4 count from y0, the others from y5: on the large board row 6 is 354 + 62
            // = 416.
            auto centreY = [&](int row) { return row <= 4 ? lay.y0 + row * lay.pitch : lay.y5 + (row - 5) * lay.pitch; };
            // The loops end one row and one column before the last lines, because each step also
            // needs the square to the right of and below its crossing.
            for (int row = 0; row < 9; ++row) {
                for (int col = 0; col < 8; ++col) {
                    const int x = lay.x0 + col * lay.pitch - 1;
                    const int y = centreY(row) - 1;
                    // Names the squares by their top-left crossing: columns 3 and 4 in rows 0, 1,
                    // 7 and 8. A diagonal runs through their middle, so that pixel would show a
                    // line instead of the board. Row 4 is the river.
                    const bool palace = (col == 3 || col == 4) && (row <= 1 || row >= 7);
                    if (row == 4 || palace)
                        continue;
                    const int crossing = Luma(board.GetPixelColor(x, y));
                    // Half a pitch to the right, and midway between this row's line and the next.
                    // Large board, row 0, column 0: the crossing is (41, 40), the next line is at
                    // 102, so the square is read at (41 + 31, (40 + 102) / 2) = (72, 71).
                    const int square = Luma(board.GetPixelColor(x + lay.pitch / 2, (y + centreY(row + 1) - 1) / 2));
                    // The sign is dropped, so dark lines on a light board and light lines on a
                    // dark one both pass.
                    EXPECT_GT(std::abs(crossing - square), 50) << "row " << row << " column " << col;
                }
            }
        }
    }
}

TEST(SkinImagesTest, PieceSheetsHoldFourteenRoundPiecesRedThenBlack)
{
    for (const char* skin : kSkins) {
        for (const auto& [file, size] : {std::pair{"xqlarge.png", 55}, std::pair{"xqsmall.png", 41}}) {
            SCOPED_TRACE(std::string(skin) + "/" + file);
            const CImageKit sheet = LoadImage(SkinDir(skin) + "/" + file);
            // Protects the cell arithmetic below: with cells of 55 the last one starts at 13 * 55
            // = 715 and ends at pixel 769.
            ASSERT_EQ(sheet.GetWidth(), 14 * size);
            for (int type = 0; type < 14; ++type) {
                const int left = type * size;
                // Round: the corners of the cell are key, its middle is piece.
                for (const auto& [cx, cy] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}})
                    EXPECT_TRUE(IsKey(sheet.GetPixelColor(left + cx, cy), Kind::KeyMagenta)) << "type " << type;
                EXPECT_FALSE(IsKey(sheet.GetPixelColor(left + size / 2, size / 2), Kind::KeyMagenta));
                // Red characters on the first seven, dark ones on the rest.
                int reddish = 0;
                // Only the middle half of the cell is counted, which keeps the rim out. For 55
                // that is pixels 13 to 40 each way, for 41 pixels 10 to 29.
                for (int y = size / 4; y < size * 3 / 4; ++y)
                    for (int x = left + size / 4; x < left + size * 3 / 4; ++x) {
                        const ImagePixel p = sheet.GetPixelColor(x, y);
                        // Red must lead both other channels by more than 90: (200, 100, 100)
                        // counts, a brown such as (200, 120, 60) does not.
                        if (p.r > p.g + 90 && p.r > p.b + 90)
                            ++reddish;
                    }
                // A red piece needs more than 27 such pixels at size 55 and more than 20 at size
                // 41; one is enough to fail a black piece.
                if (type < 7)
                    EXPECT_GT(reddish, size / 2) << "type " << type;
                else
                    EXPECT_EQ(reddish, 0) << "type " << type;
            }
        }
    }
}

TEST(SkinImagesTest, DefaultFiguresAreFullFiguresWithAlpha)
{
    for (const char* name : {"male.png", "female.png"}) {
        SCOPED_TRACE(name);
        // These two lie in the image folder beside the skins and are not in the SkinImages table,
        // so their size is stated here.
        const CImageKit figure = LoadImage(SkinsDir() + "/image/" + name);
        EXPECT_EQ(figure.GetWidth(), 135);
        EXPECT_EQ(figure.GetHeight(), 270);
        EXPECT_TRUE(figure.AlphaIsValid());
        EXPECT_EQ(figure.AlphaGet(0, 0), 0);
        // Column 67 is the middle of the 135 pixel width. With the transparent corner above, this
        // rules out an empty, a solid and an inverted alpha plane.
        EXPECT_EQ(figure.AlphaGet(67, 100), 255) << "the figure's shoulders";
    }
}

TEST(SkinImagesTest, TheBuildCopiesTheSkinsBesideTheExecutable)
{
    const fs::path source = SkinsDir();
    const fs::path copy = fs::path(QNBE_APP_DIR) / "skins";
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
        if (!entry.is_regular_file())
            continue;
        // The path below the source folder is kept, so skin1/skin.ini is looked for as
        // skins/skin1/skin.ini beside the executable.
        const fs::path copied = copy / fs::relative(entry.path(), source);
        // Fatal, since fs::file_size throws on a missing file. Only sizes are compared, and only
        // from source to copy, so an extra file in the copy goes unnoticed.
        ASSERT_TRUE(fs::is_regular_file(copied)) << copied;
        EXPECT_EQ(fs::file_size(copied), entry.file_size()) << copied;
        ++files;
    }
    // Keeps an empty source folder from passing without a single comparison. The bound is exceeded
    // because each skin also holds its skin.ini and skin.ico.
    EXPECT_GT(files, 2 * SkinImages().size());
}

} // namespace
