/*
 * Checks that chat faces are found as numbered BMP files in a folder, listed in number order, and
 * given tooltips from the face.ini beside them. The middle tests build their folders in temporary
 * directories; the last one runs over the faces in the source tree and loads each image. Folder
 * strings carry their trailing slash, because the file name is appended directly to them.
 */
#include "framework/ChatFaces.h"

#include "platform/CImageKit.h"
#include "platform/Text.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// The stream is a temporary, so the file is closed and complete when Touch returns; binary mode
// keeps the CR LF of face.ini as written.
void Touch(const std::string& path, const std::string& content = "x")
{
    std::ofstream(path, std::ios::binary) << content;
}

TEST(ChatFacesTest, FileNames)
{
    // Accepted names are one to three digits without a leading zero, then .bmp in either case; 07,
    // 0 and 1000 give no number.
    const struct {
        const char* name;
        std::optional<int> number;
    } cases[] = {
        {"1.bmp", 1},   {"12.bmp", 12}, {"999.bmp", 999}, {"7.BMP", 7},    {"8.Bmp", 8},
        {"0.bmp", {}},  {"07.bmp", {}}, {"1000.bmp", {}}, {"12a.bmp", {}}, {"a12.bmp", {}},
        {"+5.bmp", {}}, {"-5.bmp", {}}, {" 5.bmp", {}},   {".bmp", {}},    {"5.bmp.png", {}},
        {"5.png", {}},  {"5bmp", {}},   {"", {}},         {"5.bm", {}},    {"256.bmp", 256},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseFaceFileName(c.name), c.number) << c.name;
    EXPECT_EQ(FaceImagePath("/p/Share/Image/face/", 12), "/p/Share/Image/face/12.bmp");
    EXPECT_EQ(FaceImagePath("", 12), "");
}

TEST(ChatFacesTest, OfferedFacesInNumberOrder)
{
    TempFolder dir;
    const std::string folder = dir.Path() + "/";
    for (const char* name : {"10.bmp", "2.bmp", "1.bmp", "0.bmp", "12a.bmp", "1000.bmp", "3.BMP", "face.ini"})
        Touch(folder + name);
    std::filesystem::create_directory(folder + "4.bmp"); // a folder is no face
    EXPECT_EQ(ListOfferedFaces(folder), (std::vector<int>{1, 2, 3, 10}));
    EXPECT_TRUE(ListOfferedFaces(folder + "missing/").empty());
    EXPECT_TRUE(ListOfferedFaces("").empty());

    TempFolder many;
    for (int n = 1; n <= 300; ++n)
        Touch(many.Path() + "/" + std::to_string(n) + ".bmp");
    const std::vector<int> faces = ListOfferedFaces(many.Path() + "/");
    // 300 files exceed the limit, and the cut keeps the low end of the numeric order: the last
    // face kept is 256.
    ASSERT_EQ(faces.size(), chat_faces::kMaxOffered);
    EXPECT_EQ(faces.front(), 1);
    EXPECT_EQ(faces.back(), 256);
}

TEST(ChatFacesTest, Tooltips)
{
    TempFolder dir;
    const std::string folder = dir.Path() + "/";
    EXPECT_EQ(ReadFaceTip(folder, 1), ""); // no face.ini
    const std::string smile = Gbk(u8"微笑");
    std::string longTip(252, 'a');
    longTip += "\xD6\xD0"; // 254 bytes, the last character past the bound
    Touch(folder + "face.ini", "[Remark]\r\n1=" + smile + "\r\n2=" + longTip + "\r\n");
    EXPECT_EQ(ReadFaceTip(folder, 1), smile);
    // Both bytes of the last character go, so no lone lead byte is left in the tip.
    EXPECT_EQ(ReadFaceTip(folder, 2), std::string(252, 'a'));
    EXPECT_EQ(ReadFaceTip(folder, 3), "");
}

TEST(ChatFacesTest, OurOwnFaces)
{
    const std::string folder = QNBE_SOURCE_DIR "/resources/platform/Share/Image/face/";
    const std::vector<int> faces = ListOfferedFaces(folder);
    ASSERT_GE(faces.size(), 24u);
    for (std::size_t i = 0; i < faces.size(); ++i)
        EXPECT_EQ(faces[i], static_cast<int>(i) + 1); // numbered without gaps
    std::vector<int> all = faces;
    // 0 is added only after the gap check, which expects the list to start at 1.
    all.insert(all.begin(), 0); // the system notice mark, never offered
    for (const int n : all) {
        SCOPED_TRACE(n);
        CImageKit image;
        ASSERT_TRUE(image.Load(FaceImagePath(folder, n), ImageFormat::Bmp)) << image.GetLastError();
        EXPECT_EQ(image.GetWidth(), 24);
        EXPECT_EQ(image.GetHeight(), 24);
        EXPECT_EQ(image.GetPixelColor(0, 0), (ImagePixel{255, 255, 255, 255})); // white corners: the picker's mask
        if (n > 0)
            EXPECT_FALSE(ReadFaceTip(folder, n).empty());
    }
    EXPECT_EQ(ReadFaceTip(folder, 1), Gbk(u8"微笑"));
}

} // namespace
