/*
 * Feeds mark-up to the chat display and checks the Qt document that comes out of it, and what a
 * click on a link does. The fixture gives each test a fresh view with a size limit of 300 twips,
 * links off and the shipped face folder. Tests pass GBK strings to AppendMarkup, flatten the
 * document with Fragments and pick pieces out with FindText, so they judge texts and formats and
 * not a painted window. Size ceiling, link permission and address detection act at the moment of
 * an append, so tests switch them on, append and switch them off again. The closing test makes a
 * picture for the eye.
 */
#include "framework/ui/CChatRichEdit.h"

#include "framework/Paths.h"
#include "framework/ui/WindowsFonts.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/Text.h"
#include "platform/qt/QtText.h"

#include "Screenshot.h"
#include "TempFolder.h"

#include <QApplication>
#include <QFontInfo>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace {

// What the document holds, fragment by fragment: images by name, texts with their formats.
struct Fragment {
    QString text;
    QTextCharFormat format;
    // Counted in characters from the start of the document; the link test adds 1 to it to land
    // inside a link.
    int position = 0;
    bool IsImage() const { return format.isImageFormat(); }
    QString ImageName() const { return format.toImageFormat().name(); }
};

// Walks the blocks in order and, inside each, the runs Qt keeps for neighbouring text of equal
// format. Texts appended separately with the same format on one line therefore come back as one
// entry. Line ends appear only as borders between blocks, and an empty block adds nothing.
std::vector<Fragment> Fragments(const QTextDocument& doc)
{
    std::vector<Fragment> result;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            result.push_back({f.text(), f.charFormat(), f.position()});
        }
    }
    return result;
}

// Compares whole fragments, not parts of them, and returns the first hit; images are passed over.
// The pointer goes into the caller's vector, which has to stay alive and unchanged while the
// result is used. No match gives null.
const Fragment* FindText(const std::vector<Fragment>& fragments, const QString& text)
{
    for (const Fragment& f : fragments)
        if (!f.IsImage() && f.text == text)
            return &f;
    return nullptr;
}

QColor Rgb(int r, int g, int b)
{
    return QColor(r, g, b);
}

// Points the platform folder at the faces the build copies to build/app/platform/, as the demo does: a platform
// INI in the system folder whose "ExePath" names the lobby program in that folder.
class ChatDisplay : public ::testing::Test
{
protected:
    // The order matters. The override must be in place before GetPlatformIniPath is asked, or the
    // entry would land in another folder's INI, and the INI must be written before GetFaceDir,
    // whose answer follows from ExePath: the program in app/platform/ leads to
    // app/platform/Share/Image/face/.
    void SetUp() override
    {
        SetSystemDirOverride(m_system.Path());
        WritePrivateProfileString("SYSTEM", "ExePath", QNBE_BINARY_DIR "/app/platform/ZareRavo.exe",
                                  GetPlatformIniPath());
        m_view.SetDefaultFont();
        // Sizes are in twips, twenty to a point, so this limit is 15 points.
        m_view.SetSizeCeiling(300);
        m_view.AllowLinks(false);
        m_view.SetFaceDir(GetFaceDir());
    }
    // The override lives outside the fixture, so it is taken back here, while m_system still
    // exists; the next test must not start with a path to a deleted folder.
    void TearDown() override { SetSystemDirOverride(""); }

    TempFolder m_system;
    CChatRichEdit m_view;
};

TEST_F(ChatDisplay, FacesComeFromThePlatformFolder)
{
    EXPECT_EQ(m_view.GetFaceDir(), QNBE_BINARY_DIR "/app/platform/Share/Image/face/");
    EXPECT_TRUE(FolderExists(m_view.GetFaceDir()));
}

TEST_F(ChatDisplay, FormatsOfPieces)
{
    // The empty tag stands after the line end, so the second line begins in the default format
    // again. The two line ends leave an open third block, and the next append goes on in it.
    m_view.AppendMarkup(Gbk(u8" 欢迎来到<s=180,c=10715996,e=b>象棋一区\r\n<> 您的位置：大厅 第3桌\r\n"));
    m_view.AppendMarkup(Gbk(u8"<c=255,s=5000,e=iu,f=楷体>大字<s=-40>小<c=-1>白<>默认"));
    const std::vector<Fragment> fragments = Fragments(*m_view.document());

    const Fragment* head = FindText(fragments, QStringLiteral(" 欢迎来到"));
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->format.fontPointSize(), 9.0);
    EXPECT_EQ(head->format.foreground().color(), Rgb(0, 0, 0));
    EXPECT_EQ(head->format.fontFamilies().toStringList(), QStringList{QStringLiteral("宋体")});
    EXPECT_EQ(head->format.fontWeight(), QFont::Normal);

    const Fragment* room = FindText(fragments, QStringLiteral("象棋一区"));
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->format.fontWeight(), QFont::Bold);
    // Colour numbers hold red in the lowest byte: 10715996 is 92 + 131 * 256 + 163 * 65536.
    EXPECT_EQ(room->format.foreground().color(), Rgb(92, 131, 163));
    EXPECT_FALSE(room->format.isAnchor());

    const Fragment* big = FindText(fragments, QStringLiteral("大字"));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->format.fontPointSize(), 15.0); // 5000 twips lowered to the ceiling of 300
    EXPECT_EQ(big->format.foreground().color(), Rgb(255, 0, 0));
    EXPECT_TRUE(big->format.fontItalic());
    EXPECT_TRUE(big->format.fontUnderline());
    EXPECT_EQ(big->format.fontFamilies().toStringList(), QStringList{QStringLiteral("楷体")});
    // The size falls back to the default 9 points, not to the 15 in force just before.
    EXPECT_EQ(FindText(fragments, QStringLiteral("小"))->format.fontPointSize(), 9.0); // no negative sizes
    // -1 has all its bits set, so red, green and blue are 255 each.
    EXPECT_EQ(FindText(fragments, QStringLiteral("白"))->format.foreground().color(), Rgb(255, 255, 255));
    const Fragment* plain = FindText(fragments, QStringLiteral("默认"));
    ASSERT_NE(plain, nullptr);
    // The empty tag drops all that the tags before it had set, effects as well as colour.
    EXPECT_FALSE(plain->format.fontItalic());
    EXPECT_EQ(plain->format.foreground().color(), Rgb(0, 0, 0));

    // One block per line end; the texts arrive as they were written.
    EXPECT_EQ(m_view.document()->blockCount(), 3);
    EXPECT_EQ(m_view.document()->findBlockByNumber(1).text(), QStringLiteral(" 您的位置：大厅 第3桌"));

    // The Windows faces are drawn in installed CJK fonts.
    EXPECT_EQ(QFontInfo(head->format.font()).family(), QStringLiteral("WenQuanYi Micro Hei"));
    // The format still says 楷体; QFontInfo tells which installed font is really drawn, so this
    // check and the one above need both fonts on the machine that runs them.
    EXPECT_EQ(QFontInfo(big->format.font()).family(), QStringLiteral("AR PL UKai CN"));
}

// In ASCII these trail bytes are the backslash and the vertical bar, so a scan that took bytes one
// at a time would meet them in the middle of a character. The string puts such characters before a
// tag, between tags and in the face name of the f tag.
TEST_F(ChatDisplay, GbkTrailBytesAroundAndInsideTags)
{
    // 乗 ends in 0x5C and 亅 in 0x7C; neither cuts anything.
    m_view.AppendMarkup("\x81\x5C<c=255>\x81\x7C\x81\x5C<f=\x81\x5C\x81\x7C>\x81\x7C\r\n");
    const std::vector<Fragment> fragments = Fragments(*m_view.document());
    ASSERT_NE(FindText(fragments, QStringLiteral("乗")), nullptr);
    // Both characters share the red format and so form one fragment. The last 亅 has another face
    // and stands alone, which is why the exact search below finds that one and not this.
    const Fragment* red = FindText(fragments, QStringLiteral("亅乗"));
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->format.foreground().color(), Rgb(255, 0, 0));
    const Fragment* face = FindText(fragments, QStringLiteral("亅"));
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->format.fontFamilies().toStringList(), QStringList{QStringLiteral("乗亅")});
}

TEST_F(ChatDisplay, FaceImagesBeforeTheirText)
{
    m_view.AppendMarkup(Gbk(u8" 我说：<><z=7>\r\n"));
    // Faces 500 and -5 give no image and leave no gap, so the three texts around them join into
    // one fragment. The value in the next append is no number and counts as 0, which puts face 0
    // in front of the notice.
    m_view.AppendMarkup("<z=12>face<z=500>rest<z=-5>neg\r\n");
    m_view.AppendMarkup(Gbk(u8" <z=lk系统通知> 通知\r\n"));
    const std::vector<Fragment> fragments = Fragments(*m_view.document());

    // Image names go into brackets, so one comparison covers both the kind and the order of the
    // pieces.
    std::vector<QString> order;
    order.reserve(fragments.size());
    for (const Fragment& f : fragments)
        order.push_back(f.IsImage() ? "[" + f.ImageName() + "]" : f.text);
    const QString seven = "[" + m_view.FaceUrl(7).toString() + "]";
    const QString twelve = "[" + m_view.FaceUrl(12).toString() + "]";
    const QString zero = "[" + m_view.FaceUrl(0).toString() + "]";
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral(" 我说："), seven, twelve, QStringLiteral("facerestneg"),
                                           QStringLiteral(" "), zero, QStringLiteral(" 通知")}));

    // The image is the face file at its natural size, registered with the document.
    const Fragment* image = nullptr;
    for (const Fragment& f : fragments)
        if (f.IsImage() && f.ImageName() == m_view.FaceUrl(12).toString())
            image = &f;
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->format.toImageFormat().width(), 24);
    EXPECT_EQ(image->format.toImageFormat().height(), 24);
    const QImage stored = m_view.document()->resource(QTextDocument::ImageResource, m_view.FaceUrl(12)).value<QImage>();
    const QImage file(QString::fromStdString(m_view.GetFaceDir() + "12.bmp"));
    ASSERT_FALSE(stored.isNull());
    EXPECT_EQ(stored.pixelColor(12, 12), file.pixelColor(12, 12));
    // The centre has to keep the colour of the file, while the corner has to be white in the
    // stored image; the file's own corner is not consulted.
    EXPECT_EQ(stored.pixelColor(0, 0), QColor(Qt::white));
}

TEST_F(ChatDisplay, AFaceThatCannotBeReadIsLeftOut)
{
    // Face 5 exists but does not decode, and face 6 has no file at all. Both must drop out without
    // breaking the text around them.
    TempFolder faces;
    std::ofstream(faces / "5.bmp", std::ios::binary) << "BM not a picture";
    // File names are appended to the folder directly, so it needs its closing slash.
    m_view.SetFaceDir(faces.Path() + "/");
    m_view.AppendMarkup("<z=5>after<z=6>more\r\n");
    EXPECT_FALSE(m_view.InsertFaceBitmap(5));
    EXPECT_FALSE(m_view.InsertFaceBitmap(1000));
    int images = 0;
    for (const Fragment& f : Fragments(*m_view.document()))
        images += f.IsImage() ? 1 : 0;
    EXPECT_EQ(images, 0);
    EXPECT_EQ(m_view.toPlainText(), QStringLiteral("aftermore\n"));
    // Nothing but face images is ever loaded, not even a file named outright.
    const QUrl file = QUrl::fromLocalFile(QString::fromStdString(m_view.GetFaceDir() + "5.bmp"));
    EXPECT_TRUE(m_view.document()->resource(QTextDocument::ImageResource, file).isNull());
    // QTextDocument asks its view for a resource it does not hold, so both lookups reach the
    // view's own loading. This second file is a shipped picture that does decode, so a null answer
    // here cannot be put down to bad data.
    const QUrl other = QUrl::fromLocalFile(QStringLiteral(QNBE_BINARY_DIR "/app/platform/Share/Image/face/1.bmp"));
    EXPECT_TRUE(m_view.document()->resource(QTextDocument::ImageResource, other).isNull());
}

// The first link is appended while links are off and stays plain text for good. The other two are
// appended while links are on and stay clickable after the permission is withdrawn.
TEST_F(ChatDisplay, LinksOnlyWhileAllowedAndClicksGoToTheOwner)
{
    std::vector<std::string> clicked;
    QObject::connect(&m_view, &CChatRichEdit::LinkClicked,
                     [&clicked](const std::string& text) { clicked.push_back(text); });

    m_view.AppendMarkup(Gbk(u8"<e=ulp,l=http://a.cn/chat>玩家链接<>\r\n"));
    m_view.SetSizeCeiling(3000);
    m_view.AllowLinks(true);
    m_view.AppendMarkup(Gbk(u8"<notify><e=ulp,c=16711680,l=http://a.cn/x?type=1>点此签到<> "
                            u8"<e=ul,c=16711680,l=http://b.cn/news>看新闻<>\r\n"));
    m_view.AllowLinks(false);
    m_view.SetSizeCeiling(300);

    const std::vector<Fragment> fragments = Fragments(*m_view.document());
    EXPECT_FALSE(FindText(fragments, QStringLiteral("玩家链接"))->format.isAnchor());
    const Fragment* signedLink = FindText(fragments, QStringLiteral("点此签到"));
    ASSERT_NE(signedLink, nullptr);
    EXPECT_TRUE(signedLink->format.isAnchor());
    EXPECT_EQ(signedLink->format.foreground().color(), Rgb(0, 0, 255));
    // The anchor carries the displayed text, not the address; the owner gets from one to the other
    // through FindLink.
    EXPECT_EQ(CChatRichEdit::LinkTextOf(QUrl(signedLink->format.anchorHref())), Gbk(u8"点此签到"));

    // An output of FindLink: 1 for the link whose effects include p, 0 for the one without it, and
    // left as it was when the text belongs to no known link.
    int sign = -1;
    EXPECT_EQ(m_view.FindLink(Gbk(u8"点此签到"), sign), "http://a.cn/x?type=1");
    EXPECT_EQ(sign, 1);
    EXPECT_EQ(m_view.FindLink(Gbk(u8"看新闻"), sign), "http://b.cn/news");
    EXPECT_EQ(sign, 0);
    sign = -1;
    EXPECT_EQ(m_view.FindLink(Gbk(u8"玩家链接"), sign), ""); // never became a link
    EXPECT_EQ(sign, -1);

    // A click on the link reaches the owner with the displayed text; the view itself goes nowhere.
    m_view.resize(400, 200);
    m_view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view));
    const QString before = m_view.toPlainText();
    QTextCursor cursor(m_view.document());
    // One past the start is between the first two characters, so the centre of the cursor
    // rectangle lies within the link and not on its edge.
    cursor.setPosition(signedLink->position + 1);
    const QPoint at = m_view.cursorRect(cursor).center();
    QTest::mouseClick(m_view.viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], Gbk(u8"点此签到"));
    // A text browser that followed the anchor itself would have changed its source.
    EXPECT_TRUE(m_view.source().isEmpty());
    EXPECT_EQ(m_view.toPlainText(), before);

    // A click beside the links reports nothing.
    QTest::mouseClick(m_view.viewport(), Qt::LeftButton, {}, QPoint(390, 190));
    EXPECT_EQ(clicked.size(), 1u);
}

TEST_F(ChatDisplay, AddressDetectorOnlyForLinkAppends)
{
    m_view.AppendMarkup(Gbk(u8"看 http://www.example.cn/a?b=1, 或 www.example.org.\r\n"));
    for (const Fragment& f : Fragments(*m_view.document()))
        EXPECT_FALSE(f.format.isAnchor());

    m_view.EnableAutoUrl(true);
    // Each address ends before what does not belong to it: the comma, the full stop that closes
    // the sentence, and the first Chinese character, so the third one keeps its slash but not 路径.
    // A scheme with nothing behind it makes no link.
    m_view.AppendMarkup(Gbk(u8"<notify>看 http://www.example.cn/a?b=1, 或 www.example.org.\r\n"
                            u8"<c=255>https://x.cn/路径 http:// 末尾\r\n"));
    m_view.EnableAutoUrl(false);
    std::vector<std::string> anchors;
    for (const Fragment& f : Fragments(*m_view.document()))
        if (f.format.isAnchor()) {
            anchors.push_back(CChatRichEdit::LinkTextOf(QUrl(f.format.anchorHref())));
            EXPECT_EQ(f.text, FromGbk(anchors.back()));
            EXPECT_TRUE(f.format.fontUnderline());
        }
    EXPECT_EQ(anchors, (std::vector<std::string>{"http://www.example.cn/a?b=1", "www.example.org", "https://x.cn/"}));
    int sign = -1;
    EXPECT_EQ(m_view.FindLink("www.example.org", sign), ""); // the owner takes the text itself as the address
    EXPECT_EQ(sign, -1);
    // Only the second append can produce this piece, as with detection off the same characters sit
    // inside one longer fragment. It proves that the comma stayed outside the link before it.
    EXPECT_NE(FindText(Fragments(*m_view.document()), QStringLiteral(", 或 ")), nullptr);
}

TEST_F(ChatDisplay, ALongStayKeepsShowingNewLinesAtTheEnd)
{
    m_view.resize(300, 200);
    m_view.show();
    m_view.AllowLinks(true);
    m_view.AppendMarkup("<e=l,l=http://a.cn/>old link<>\r\n");
    m_view.AllowLinks(false);
    const int lines = CChatRichEdit::kMaxBlocks + 600;
    for (int i = 0; i < lines; ++i)
        m_view.AppendMarkup("<c=255>line " + std::to_string(i) + "<> <z=1>\r\n");
    QApplication::processEvents();
    QTextDocument& doc = *m_view.document();
    EXPECT_LE(doc.blockCount(), CChatRichEdit::kMaxBlocks);
    // Each append closes with a line end, so the last block is empty and the newest line is the
    // one before it.
    EXPECT_EQ(doc.lastBlock().previous().text().left(9), QStringLiteral("line 2599"));
    EXPECT_NE(doc.firstBlock().text().left(6), QStringLiteral("line 0"));
    QScrollBar* bar = m_view.verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());

    // Clearing empties the text; the links shown stay known.
    m_view.clear();
    EXPECT_TRUE(m_view.toPlainText().isEmpty());
    int sign = -1;
    EXPECT_EQ(m_view.FindLink("old link", sign), "http://a.cn/");
    m_view.AppendMarkup("<z=1>again\r\n");
    // The picture takes one character in the plain text, which mid(1) skips.
    EXPECT_EQ(m_view.toPlainText().mid(1), QStringLiteral("again\n"));
}

// Puts typical lines of a game into one picture. The test fails only when the window is not
// exposed or no file is written; how the lines look is left to whoever opens the picture.
TEST_F(ChatDisplay, Screenshot)
{
    m_view.resize(420, 330);
    const std::string name = Gbk(u8"张三");
    m_view.AppendMarkup(Gbk(u8" 欢迎来到<s=180,c=10715996,e=b>象棋一区\r\n<> 您的位置：大厅 第3桌\r\n"));
    m_view.AppendMarkup(" <c=2906200>" + name + Gbk(u8"进入旁观 \r\n"));
    m_view.AppendMarkup(" " + name + Gbk(u8"说：<c=8421440>大家好，下一盘吧<z=1>\r\n"));
    m_view.AppendMarkup(Gbk(u8" 我说：<c=8421440>好的<><z=2><z=7><z=28>\r\n"));
    m_view.AppendMarkup(Gbk(u8" 李四呼叫 <c=32768>王五\r\n"));
    m_view.AppendMarkup(Gbk(u8" <c=255>李四进入第3桌 \r\n"));
    m_view.AppendMarkup(
        Gbk(u8"<c=255>【系统】<>您刚刚进行的[象棋]游戏桌号[3]，椅子号[1],结果为：积分<c=255>12<>。 \r\n"));
    m_view.AppendMarkup(Gbk(u8" <z=lk系统通知> <c=255>王五<>领取了<c=255>100<>两银子奖励到游戏, "
                            u8"现有<c=255>2300<>两银子 \r\n"));
    m_view.AppendMarkup(" " + name + Gbk(u8"说：<c=8421440><s=5000,e=bi>大字<>和<c=255,e=u>红字\r\n"));
    // The limits are lifted for the notice alone and set back right after it.
    m_view.SetSizeCeiling(3000);
    m_view.AllowLinks(true);
    m_view.EnableAutoUrl(true);
    m_view.AppendMarkup(Gbk(u8"<notify><s=240,c=16711680,e=b>本周活动<> <e=ulp,c=16711680,l=http://a.cn/x>点此签到"
                            u8"<> 详情见 http://www.example.cn/news\r\n"));
    m_view.EnableAutoUrl(false);
    m_view.AllowLinks(false);
    m_view.SetSizeCeiling(300);
    m_view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view));
    // The lines were appended before the window was shown, so the view goes to the end once it has
    // its real size.
    m_view.ScrollToEnd();
    EXPECT_FALSE(SaveScreenshot(m_view, "chat-display").empty());
}

} // namespace
