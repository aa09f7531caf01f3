/*
 * Checks the small tag language of chat lines: ParseMarkup cuts a GBK line into pieces, each with
 * its text, its format and an optional face number. Text before the first opening bracket is a
 * piece of its own, each further bracket starts another, and a piece takes its format from its own
 * tag alone. Expected pieces are built with Want, and ExpectPieces compares them with the parse
 * result field by field. The size ceiling and the permission for links are passed in with each
 * line, so the same text can give different formats. The last test covers ChatLinkTable, which
 * remembers the target and sign of a shown text.
 */
#include "framework/ChatMarkup.h"

#include "platform/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// GBK characters whose trail byte is an ASCII byte that means something in a tag or a path.
const std::string kTrail5C = "\x81\x5C"; // trail byte "\"
const std::string kTrail7C = "\x81\x7C"; // trail byte "|"
const std::string kTrailB = "\x81\x62";  // trail byte "b"
const std::string kTrailS = "\x81\x73";  // trail byte "s"
const std::string kTrailL = "\x81\x6C";  // trail byte "l"
const std::string kTrailP = "\x81\x70";  // trail byte "p"

// One expected piece, written as a chain: Want("x").H(300).C(255).Bold().
struct Want {
    // Starts from a default LinkFormat, so a case names only what its tag changes, and everything
    // left out is checked to have stayed at the default.
    explicit Want(std::string t) : text(std::move(t)) {}
    Want& H(int h)
    {
        link.format.height = h;
        return *this;
    }
    Want& C(std::uint32_t c)
    {
        link.format.color = c;
        return *this;
    }
    Want& F(std::string f)
    {
        link.format.face = std::move(f);
        return *this;
    }
    Want& Bold()
    {
        link.format.bold = true;
        return *this;
    }
    Want& Italic()
    {
        link.format.italic = true;
        return *this;
    }
    Want& Under()
    {
        link.format.underline = true;
        return *this;
    }
    // Link() and To() are set apart, because a tag can carry a target without being a link, for
    // instance when links are not allowed.
    Want& Link()
    {
        link.format.link = true;
        return *this;
    }
    Want& To(std::string t)
    {
        link.target = std::move(t);
        return *this;
    }
    Want& Sign()
    {
        link.sign = 1;
        return *this;
    }
    Want& Face(int n)
    {
        face = n;
        return *this;
    }
    std::string text;
    LinkFormat link;
    // Empty means the tag asks for no face; Face(0) is a different result, as 0 is a real face
    // number.
    std::optional<int> face;
};

struct Case {
    const char* name;
    std::string input;
    int ceiling;
    // Whether the effect letter l makes a piece a link; the target and the sign flag are read
    // either way.
    bool links;
    std::vector<Want> want;
};

void ExpectPieces(const Case& c)
{
    SCOPED_TRACE(c.name);
    const std::vector<MarkupPiece> got = ParseMarkup(c.input, c.ceiling, c.links);
    // The index loop needs equal sizes. A failed ASSERT leaves only this function, so the caller's
    // loop goes on to the next case.
    ASSERT_EQ(got.size(), c.want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE("piece " + std::to_string(i));
        const Want& w = c.want[i];
        EXPECT_EQ(got[i].text, w.text);
        EXPECT_EQ(got[i].face, w.face);
        const ChatFormat& f = got[i].format.format;
        EXPECT_EQ(f.height, w.link.format.height);
        EXPECT_EQ(f.color, w.link.format.color);
        EXPECT_EQ(f.face, w.link.format.face);
        EXPECT_EQ(f.bold, w.link.format.bold);
        EXPECT_EQ(f.italic, w.link.format.italic);
        EXPECT_EQ(f.underline, w.link.format.underline);
        EXPECT_EQ(f.link, w.link.format.link);
        EXPECT_EQ(got[i].format.target, w.link.target);
        EXPECT_EQ(got[i].format.sign, w.link.sign);
    }
}

TEST(ChatMarkupTest, PiecesAndTags)
{
    // In the third case, a is a piece of its own; b stays text with its bracket, because another
    // opening bracket comes before a closing one; the colour tag then formats x>y, whose closing
    // bracket is plain text.
    const std::vector<Case> cases = {
        {"no tag", "hello", 300, false, {Want("hello")}},
        {"colour then the empty tag", "<c=255>red<>plain\r\n", 300, false, {Want("red").C(255), Want("plain\r\n")}},
        {"a < without > before the next <", "a<b<c=255>x>y", 300, false, {Want("a"), Want("<b"), Want("x>y").C(255)}},
        {"tag without keys; unterminated tag at the end",
         "x<y>z<c=255",
         300,
         false,
         {Want("x"), Want("z"), Want("<c=255")}},
        {"lone < at the end", "a<", 300, false, {Want("a"), Want("<")}},
        {"only the empty tag", "<>", 300, false, {Want("")}},
        {"unterminated tag runs to the end as text", "<c=255 hello", 300, false, {Want("<c=255 hello")}},
        {"runs of <", "<<<>x", 300, false, {Want("<"), Want("<"), Want("x")}},
        {"tags do not nest or inherit",
         "<c=255><s=200,e=b>x<>y",
         300,
         false,
         {Want("").C(255), Want("x").H(200).Bold(), Want("y")}},
        {"a < inside a tag cuts it", "<c=255<s=200>x>", 300, false, {Want("<c=255"), Want("x>").H(200)}},
        {"line ends stay in the text",
         "<c=255>a\r\nb\r\n<>\r\n",
         300,
         false,
         {Want("a\r\nb\r\n").C(255), Want("\r\n")}},
        {"<notify> acts as <>", "<notify>hello", 300, false, {Want("hello")}},
    };
    for (const Case& c : cases)
        ExpectPieces(c);
}

// Colours keep 24 bits: 16777471 is 0x10000FF and gives 255, and -1 gives 0xFFFFFF. Sizes of zero
// or less leave the default, while a value too large for a 32-bit integer ends at the ceiling
// instead of wrapping round.
TEST(ChatMarkupTest, Attributes)
{
    const std::string longFace = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // A key counts only at the start of the tag or after a blank or comma, and only its first
    // occurrence is looked at. In the case with s=1,s=400 the first s= follows a question mark, so
    // the size stays at the default and 400 is not tried. In the same way the e= inside type=
    // hides the real e=l, and the target is kept without the link flag.
    const std::vector<Case> cases = {
        {"size above the ceiling",
         "<s=5000,c=32768,e=bi>big",
         300,
         false,
         {Want("big").H(300).C(32768).Bold().Italic()}},
        {"size under a raised ceiling",
         "<s=5000,c=32768,e=bi>big",
         3000,
         false,
         {Want("big").H(3000).C(32768).Bold().Italic()}},
        {"size at the ceiling", "<s=300>x", 300, false, {Want("x").H(300)}},
        {"size one past the ceiling", "<s=301>x", 300, false, {Want("x").H(300)}},
        {"the smallest size", "<s=1>x", 300, false, {Want("x").H(1)}},
        {"size 0 takes the default", "<s=0>x", 300, false, {Want("x")}},
        {"negative size takes the default", "<s=-40>x", 300, false, {Want("x")}},
        {"huge size saturates to the ceiling", "<s=99999999999999>x", 300, false, {Want("x").H(300)}},
        {"a value runs to the first comma", "<c=255 s=200>x", 300, false, {Want("x").H(200).C(255)}},
        {"blank before a comma", "<s=200 ,c=255>x", 300, false, {Want("x").H(200).C(255)}},
        {"key after a blank at the start", "< c=255>x", 300, false, {Want("x").C(255)}},
        {"key glued to a letter", "<cs=200>x", 300, false, {Want("x")}},
        {"first occurrence wins", "<c=1,c=255>x", 300, false, {Want("x").C(1)}},
        {"non-numeric colour", "<c=abc>x", 300, false, {Want("x")}},
        {"blanks around =", "<s = 200>x", 300, false, {Want("x")}},
        {"leading blanks of a number", "<s= 200>x", 300, false, {Want("x").H(200)}},
        {"colour keeps its low 24 bits", "<c=16777471>x", 300, false, {Want("x").C(255)}},
        {"negative colour", "<c=-1>x", 300, false, {Want("x").C(0xFFFFFF)}},
        {"font face", "<f=\xBA\xDA\xCC\xE5>x", 300, false, {Want("x").F("\xBA\xDA\xCC\xE5")}},
        {"font face cut to 31 bytes", "<f=" + longFace + ">x", 300, false, {Want("x").F(longFace.substr(0, 31))}},
        {"empty font face", "<f=>x", 300, false, {Want("x").F("")}},
        {"each effect letter",
         "<e=u>a<e=i>b<e=b>c",
         300,
         false,
         {Want("a").Under(), Want("b").Italic(), Want("c").Bold()}},
        {"any word with an l is a link while links are allowed", "<e=bold>x", 3000, true, {Want("x").Bold().Link()}},
        {"no link while links are not allowed", "<e=bold>x", 300, false, {Want("x").Bold()}},
        {"a key inside a value after ? does not count, and no later one is tried",
         "<l=http://x.cn/a?s=1,s=400,e=l>go",
         3000,
         true,
         {Want("go").Link().To("http://x.cn/a?s=1")}},
        {"signed link",
         "<l=http://x.cn/a,s=400,e=lp>go",
         3000,
         true,
         {Want("go").H(400).Link().To("http://x.cn/a").Sign()}},
        {"unsigned link", "<l=http://x.cn/a,e=lu>go", 3000, true, {Want("go").Under().Link().To("http://x.cn/a")}},
        {"sign flag kept when links are not allowed",
         "<l=http://x.cn/a,e=lp>go",
         300,
         false,
         {Want("go").To("http://x.cn/a").Sign()}},
        {"e= inside type= hides the real one",
         "<l=http://a.cn/x?type=1,e=l>\xB5\xE3\xB4\xCB",
         3000,
         true,
         {Want("\xB5\xE3\xB4\xCB").To("http://a.cn/x?type=1")}},
        {"keys before the target",
         "<e=ul,c=16711680,l=http://a.cn/x?type=1>\xB5\xE3\xB4\xCB",
         3000,
         true,
         {Want("\xB5\xE3\xB4\xCB").C(16711680).Under().Link().To("http://a.cn/x?type=1")}},
        {"target of 255 bytes",
         "<e=l,l=" + std::string(255, 'a') + ">x",
         300,
         true,
         {Want("x").Link().To(std::string(255, 'a'))}},
        {"target of 256 bytes cut to 255",
         "<e=l,l=" + std::string(256, 'a') + ">x",
         300,
         true,
         {Want("x").Link().To(std::string(255, 'a'))}},
    };
    for (const Case& c : cases)
        ExpectPieces(c);
}

TEST(ChatMarkupTest, Faces)
{
    // Bytes after z= that do not begin with a number read as 0, so this notice name behind lk
    // leads to face 0.
    const std::string notice = Gbk(u8"系统通知");
    // At most three bytes of the number are read, so 1234 becomes 123, and the highest face is
    // 999. A negative number gives no face at all, whereas an empty one gives face 0.
    const std::vector<Case> cases = {
        {"system notice tag reads face 0", "<z=lk" + notice + "> text", 300, false, {Want(" text").Face(0)}},
        {"a face before its text", "<z=12>face", 300, false, {Want("face").Face(12)}},
        {"three bytes only", "<z=1234,c=255>x", 300, false, {Want("x").C(255).Face(123)}},
        {"the highest face", "<z=999>", 300, false, {Want("").Face(999)}},
        {"a sent face", "<><z=7>", 300, false, {Want(""), Want("").Face(7)}},
        {"negative face inserts nothing", "<z=-5>x", 300, false, {Want("x")}},
        {"z= at the end of a tag", "<z=>x", 300, false, {Want("x").Face(0)}},
        {"z= glued to a letter", "<cz=5>x", 300, false, {Want("x")}},
        {"face with other keys", "<c=255,z=3>a", 300, false, {Want("a").C(255).Face(3)}},
        {"unterminated face tag is text", "<z=5", 300, false, {Want("<z=5")}},
    };
    for (const Case& c : cases)
        ExpectPieces(c);
}

// Cuts fall between characters. With 30 letters the two-byte character would end at 32, past 31,
// so it goes whole; with 29 it ends at exactly 31 and stays. The target limit is 255 bytes, so 254
// letters plus two bytes lose the character.
TEST(ChatMarkupTest, GbkDoubleByteTexts)
{
    const std::string zhong = "\xD6\xD0"; // 中
    // Keys are checked by the byte before them: in the third case s= follows the lead byte 0x81,
    // which is neither blank nor comma, so it stays in the face name. Effect letters have no such
    // check, and a trail byte b, l or p works like the letter.
    const std::vector<Case> cases = {
        {"trail bytes 0x5C and 0x7C around and inside tags",
         kTrail5C + "<c=255>" + kTrail7C + kTrail5C + "<>" + kTrail7C,
         300,
         false,
         {Want(kTrail5C), Want(kTrail7C + kTrail5C).C(255), Want(kTrail7C)}},
        {"trail byte 0x5C in a font face",
         "<f=" + kTrail5C + kTrail7C + ",c=255>x",
         300,
         false,
         {Want("x").C(255).F(kTrail5C + kTrail7C)}},
        {"a trail byte s before = is no key", "<f=" + kTrailS + "=400>x", 300, false, {Want("x").F(kTrailS + "=400")}},
        {"trail bytes count as effect letters", "<e=" + kTrailB + ">x", 300, false, {Want("x").Bold()}},
        {"a trail byte l makes a link while allowed", "<e=" + kTrailL + ">x", 3000, true, {Want("x").Link()}},
        {"a trail byte p sets the sign flag", "<e=" + kTrailP + ">x", 300, false, {Want("x").Sign()}},
        {"face cut before a double-byte character",
         "<f=" + std::string(30, 'a') + zhong + ">x",
         300,
         false,
         {Want("x").F(std::string(30, 'a'))}},
        {"face of exactly 31 bytes ending in a double-byte character",
         "<f=" + std::string(29, 'a') + zhong + ">x",
         300,
         false,
         {Want("x").F(std::string(29, 'a') + zhong)}},
        {"target cut before a double-byte character",
         "<e=l,l=" + std::string(254, 'a') + zhong + ">x",
         3000,
         true,
         {Want("x").Link().To(std::string(254, 'a'))}},
        {"texts of double-byte characters",
         zhong + "<c=255>" + zhong + zhong + "<>" + zhong,
         300,
         false,
         {Want(zhong), Want(zhong + zhong).C(255), Want(zhong)}},
    };
    for (const Case& c : cases)
        ExpectPieces(c);
}

// The lines are parsed with a ceiling of 300 and links off. In the player chat case the player's
// own tag starts afresh: the colour tag before it is left as an empty piece, the text loses that
// colour, size 5000 becomes 300 and the l has no effect.
TEST(ChatMarkupTest, LinesTheClientWrites)
{
    const std::string name = Gbk(u8"张三");
    const std::vector<Case> cases = {
        {"welcome line",
         Gbk(u8" 欢迎来到<s=180,c=10715996,e=b>象棋一区\r\n<> 您的位置：大厅 第3桌\r\n"),
         300,
         false,
         {Want(Gbk(u8" 欢迎来到")), Want(Gbk(u8"象棋一区\r\n")).C(10715996).Bold(),
          Want(Gbk(u8" 您的位置：大厅 第3桌\r\n"))}},
        {"watcher enters",
         " <c=2906200>" + name + Gbk(u8"进入旁观 \r\n"),
         300,
         false,
         {Want(" "), Want(name + Gbk(u8"进入旁观 \r\n")).C(2906200)}},
        {"player chat with mark-up of his own",
         " " + name + Gbk(u8"说：") + "<c=8421440><s=5000,e=bl>" + Gbk(u8"大字") + "\r\n",
         300,
         false,
         {Want(" " + name + Gbk(u8"说：")), Want("").C(8421440), Want(Gbk(u8"大字") + "\r\n").H(300).Bold()}},
        {"own face echo",
         Gbk(u8" 我说：<><z=7>\r\n"),
         300,
         false,
         {Want(Gbk(u8" 我说：")), Want(""), Want("\r\n").Face(7)}},
        {"system line",
         Gbk(u8"<c=255>【系统】<>收到\r\n"),
         300,
         false,
         {Want(Gbk(u8"【系统】")).C(255), Want(Gbk(u8"收到\r\n"))}},
    };
    for (const Case& c : cases)
        ExpectPieces(c);
}

TEST(ChatMarkupTest, TagsAloneAndSplitting)
{
    EXPECT_EQ(SplitMarkupPieces(""), std::vector<std::string_view>{});
    EXPECT_EQ(SplitMarkupPieces("<a>b<c"), (std::vector<std::string_view>{"<a>b", "<c"}));
    // Something that is no tag reads as the default format.
    EXPECT_EQ(ParseMarkupTag("c=255", 300, true).format, LinkFormat{});
    EXPECT_EQ(ParseMarkupTag("<c=255>", 300, true).format.format.color, 255u);
    EXPECT_EQ(ChatFormat().face, Gbk(u8"宋体"));
}

TEST(ChatMarkupTest, LinkTable)
{
    ChatLinkTable table(3);
    LinkFormat first;
    first.target = "http://a.cn/1";
    first.sign = 1;
    LinkFormat second;
    second.target = "http://a.cn/2";

    int sign = 7;
    EXPECT_EQ(table.FindLink("go", sign), "");
    EXPECT_EQ(sign, 7); // untouched without an entry

    table.Store("go", first);
    EXPECT_EQ(table.FindLink("go", sign), "http://a.cn/1");
    EXPECT_EQ(sign, 1);
    table.Store("go", second); // the same text shown again keeps the later target
    EXPECT_EQ(table.FindLink("go", sign), "http://a.cn/2");
    // second never sets sign, so its default 0 has to overwrite the 1 left from the lookup before.
    EXPECT_EQ(sign, 0);
    EXPECT_EQ(table.Size(), 1u);

    // Texts compare byte for byte, trail bytes included.
    table.Store(kTrail5C, first);
    // Both keys begin with 0x81 and differ only in the trail byte, so a lookup that compared less
    // than the full bytes would return the wrong target.
    EXPECT_EQ(table.FindLink(kTrail7C, sign), "");

    // Bounded: the oldest entry goes; storing a text again makes it the newest.
    table.Store("c", first);
    // The table is full with go, the 0x5C text and c. Storing go again moves it behind c, so d
    // pushes out the 0x5C text; without that move, go would be the entry dropped.
    table.Store("go", first);
    table.Store("d", second);
    EXPECT_EQ(table.Size(), 3u);
    EXPECT_EQ(table.Find(kTrail5C), nullptr);
    EXPECT_NE(table.Find("go"), nullptr);
    EXPECT_NE(table.Find("c"), nullptr);
    EXPECT_NE(table.Find("d"), nullptr);

    // Built without an argument, the table is bounded by kMaxEntries; after 5000 distinct texts it
    // still has the last one, 4999, and has dropped the first, 0.
    ChatLinkTable big;
    for (int i = 0; i < 5000; ++i)
        big.Store(std::to_string(i), first);
    EXPECT_EQ(big.Size(), ChatLinkTable::kMaxEntries);
    EXPECT_NE(big.Find("4999"), nullptr);
    EXPECT_EQ(big.Find("0"), nullptr);
}

} // namespace
