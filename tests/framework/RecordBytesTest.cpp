/*
 * Compares records in memory, byte by byte, with images built from plain offsets, and checks the
 * conversion between the 136-byte wire player and the 320-byte slot. RecordImage builds the
 * expected bytes and BytesOf copies the struct's own, so a shifted field or a changed size fails
 * the comparison. The player tests read a wire image into PlayerInfo with ReadRecord and then call
 * PlayerFromWire. One of them goes back through PlayerToWire and must arrive at the bytes it
 * started from.
 */
#include "framework/CGameApp.h"
#include "framework/RoomRecords.h"

#include "RecordImage.h"

#include <gtest/gtest.h>

namespace {

TEST(RecordBytes, LaunchInfo)
{
    // The braces zero the fields that are not set below; the image expects zero bytes wherever it
    // has no entry.
    LaunchInfo r{};
    r.gameId = 11;
    GbkCopyField(r.serverHost, sizeof r.serverHost, "game.example");
    r.roomId = 12;
    r.lobbyWindow = 13;
    r.lobbyValue = 14;
    r.userId = 15;
    r.tableNo = 16;
    r.chairNo = 17;
    r.lookerOn = 1;
    r.relaunched = 1;
    r.serverPort = 31310;
    GbkCopyField(r.windowTitle, sizeof r.windowTitle, "\xC6\xE5");
    // The comparison includes the length, so 228 also fixes the size of the struct.
    RecordImage want(228);
    want.Int(0, 11)
        .Text(4, "game.example")
        .Int(36, 12)
        .Int(40, 13)
        .Int(44, 14)
        .Int(48, 15)
        .Int(52, 16)
        .Int(56, 17)
        .Int(60, 1)
        .Int(64, 1)
        .Int(68, 31310)
        .Text(100, "\xC6\xE5");
    EXPECT_EQ(BytesOf(r), want.Bytes());
}

TEST(RecordBytes, RoomInfoTableInfoRequestHeadRoomListItem)
{
    RoomInfo room{};
    room.noticeRoomNo = 1;
    room.optionsA = 2;
    GbkCopyField(room.roomName, sizeof room.roomName, "name");
    GbkCopyField(room.advertWebBase, sizeof room.advertWebBase, "advert");
    GbkCopyField(room.noticeWebBase, sizeof room.noticeWebBase, "notice");
    GbkCopyField(room.roomName2, sizeof room.roomName2, "second");
    room.hallId = 3;
    room.noticePeriod = 4;
    room.optionsB = 5;
    room.enterValue = 6;
    room.roomValue = 7;
    room.titleListFlag = 8;
    room.roomListCount = 9;
    // The gaps between the listed offsets, such as bytes 0 to 11, are compared too and must be
    // zero.
    RecordImage wantRoom(444);
    wantRoom.Int(12, 1)
        .Int(16, 2)
        .Text(20, "name")
        .Text(84, "advert")
        .Text(148, "notice")
        .Text(212, "second")
        .Int(276, 3)
        .Int(280, 4)
        .Int(292, 5)
        .Int(304, 6)
        .Int(308, 7)
        .Int(320, 8)
        .Int(328, 9);
    EXPECT_EQ(BytesOf(room), wantRoom.Bytes());

    TableInfo table{};
    table.tableNo = 21;
    table.playerCount = 2;
    table.watcherCount = 3;
    EXPECT_EQ(BytesOf(table), RecordImage(176).Int(0, 21).Int(8, 2).Int(12, 3).Bytes());

    // The values are given by position, so the order of the members is checked as well: 1001 has
    // to land at offset 0 and the last 1 at offset 12.
    RequestHead head{1001, 7, 3, 1};
    EXPECT_EQ(BytesOf(head), RecordImage(16).Int(0, 1001).Int(4, 7).Int(8, 3).Int(12, 1).Bytes());

    RoomListItem item{};
    item.roomId = 5;
    item.silverMin = 100;
    item.silverMax = 200;
    // A negative value shows that the word is stored as two's complement: -3 gives the bytes FD FF
    // FF FF from offset 12.
    item.scoreMin = -3;
    item.scoreMax = 9;
    EXPECT_EQ(BytesOf(item), RecordImage(64).Int(0, 5).Int(4, 100).Int(8, 200).Int(12, -3).Int(16, 9).Bytes());
}

// A wire record with a distinct value in every field, built from the wire offsets.
RecordImage WirePlayer()
{
    // Bytes 120 to 135 stay zero, and the round trip below expects PlayerToWire to write them as
    // zero again.
    RecordImage w(136);
    w.Int(0, 1001)
        .Int(4, 1)
        .Int(8, 12)
        .Int(12, 3)
        .Int(16, 1)
        .Int(20, 1)
        .Int(24, 42)
        .Int(28, 77)
        .Int(32, 5)
        .Text(36, "\xD5\xC5\xC8\xFD")
        .Text(68, "nick")
        .Int(84, 5000)
        .Int(88, 2)
        .Int(92, 1234)
        .Int(96, 6)
        .Int(100, 10)
        .Int(104, 11)
        .Int(108, 12)
        .Int(112, 13)
        .Int(116, 3725);
    return w;
}

TEST(RecordBytes, PlayerFromWireFillsTheSlotFields)
{
    CGameApp app("qnbe", 31310, 6, 1);
    // Has to come before the conversion, because PlayerFromWire copies the title text into the
    // slot. The wire record carries just the level value, 2 at offset 88.
    app.SetTitleText(2, "\xB8\xDF\xCA\xD6"); // the title of level value 2
    PlayerInfo info;
    const RecordImage wire = WirePlayer();
    ASSERT_EQ(ReadRecord(info, wire.Data(), wire.Size()), 136u);
    PlayerSlot slot{};
    app.PlayerFromWire(slot, info);
    // The slot orders its words differently from the wire: the 3 at wire offset 12 ends up at 140,
    // and the 77 at 28 ends up at 116. The 62 at offset 108 has no wire word of its own; it equals
    // 3725 / 60 in whole numbers, while 3725 itself is kept at 136.
    RecordImage want(320);
    want.Int(0, 1001)
        .Int(4, 1)
        .Int(8, 12)
        .Text(20, "\xD5\xC5\xC8\xFD")
        .Text(52, "nick")
        .Int(68, 1)
        .Int(72, 42)
        .Int(76, 5)
        .Int(80, 5000)
        .Int(84, 2)
        .Text(88, "\xB8\xDF\xCA\xD6")
        .Int(104, 1234)
        .Int(108, 62)
        .Int(112, 6)
        .Int(116, 77)
        .Int(120, 10)
        .Int(124, 11)
        .Int(128, 12)
        .Int(132, 13)
        .Int(136, 3725)
        .Int(140, 3)
        .Int(144, 1);
    EXPECT_EQ(BytesOf(slot), want.Bytes());
}

TEST(RecordBytes, PlayerToWireRoundTripsAndKeepsTheSlotOnlyFields)
{
    CGameApp app("qnbe", 31310, 6, 1);
    PlayerInfo info;
    const RecordImage wire = WirePlayer();
    ReadRecord(info, wire.Data(), wire.Size());
    PlayerSlot slot{};
    slot.friendFlag = 1; // slot-only fields survive a conversion from the wire
    slot.lookerOn = 1;
    GbkCopyField(slot.watchText, sizeof slot.watchText, "watch");
    app.PlayerFromWire(slot, info);
    EXPECT_EQ(slot.friendFlag, 1);
    EXPECT_EQ(slot.lookerOn, 1);
    EXPECT_EQ(FieldText(slot.watchText, sizeof slot.watchText), "watch");

    PlayerInfo back;
    std::memset(&back, 0xAB, sizeof back); // ToWire writes the whole record, padding included
    // Needs no application object: the title is the part that comes from the application's table,
    // and it is not sent on the wire.
    CGameApp::PlayerToWire(back, slot);
    EXPECT_EQ(BytesOf(back), wire.Bytes());
}

TEST(RecordBytes, WireTextsWithoutTerminatorAreCutAndTerminated)
{
    CGameApp app("qnbe", 31310, 6, 1);
    RecordImage wire(136);
    // A name filling all 32 bytes with no NUL, ending in the lead byte of a split character; a nickname of 16
    // bytes without NUL.
    wire.Int(0, 5).Fill(36, 31, 'n').Fill(67, 1, 0xC6).Fill(68, 16, 'k');
    PlayerInfo info;
    ReadRecord(info, wire.Data(), wire.Size());
    PlayerSlot slot;
    // Filled with a letter instead of zeros, so each NUL found below must have been written by the
    // conversion.
    std::memset(&slot, 'x', sizeof slot);
    app.PlayerFromWire(slot, info);
    // The lead byte at wire offset 67 is the 32nd byte of the name. Dropping it leaves 31 letters
    // and makes room for the NUL.
    EXPECT_EQ(FieldText(slot.userName, sizeof slot.userName), std::string(31, 'n'));
    EXPECT_EQ(slot.userName[31], '\0');
    // All 16 bytes of the field are letters, so the last one gives way to the NUL and 15 remain.
    EXPECT_EQ(FieldText(slot.nickName, sizeof slot.nickName), std::string(15, 'k'));
    EXPECT_EQ(slot.nickName[15], '\0');
    EXPECT_EQ(FieldText(slot.levelTitle, sizeof slot.levelTitle), ""); // no title for the level: empty
}

} // namespace
