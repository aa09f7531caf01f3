// The lobby's blocks without a lobby: their length checks, the cipher, the enter data applied to the
// application, the sign replies taken on the communication thread's behalf, and the room choice.
#include "framework/CLobbyInterface.h"

#include "RecordImage.h"
#include "framework/CGameApp.h"
#include "framework/LobbyBlocks.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// The launch data in the fixture carries this id, so a record counts as the own user only when it
// is built with it; the other ids stand for strangers.
constexpr int kOwnId = 5001;

// Builds one 320-byte user record, the same layout for players and watchers. The looker value at
// offset 148 is what marks a watcher, so a test that puts a record in the watcher list should pass
// 1 there if the flag matters to it.
RecordImage Player(int userId, int chair, int state = 0, int looker = 0, int score = 100, int silver = 1000)
{
    RecordImage p(320);
    p.Int(0, userId).Int(8, state).Text(20, "name" + std::to_string(userId)).Int(80, silver).Int(104, score);
    p.Int(144, chair).Int(148, looker);
    return p;
}

// Enter data from its documented offsets: players, watchers, titles, and a room list of `rooms` when given.
RecordImage Enter(const std::vector<RecordImage>& players, const std::vector<RecordImage>& watchers,
                  const std::string& titles = "", const std::vector<int>& rooms = {}, int headCount = -1, int mode = 0)
{
    const std::size_t records = players.size() + watchers.size();
    // The fixed part is 620 bytes of head plus 360 bytes of titles, hence 980. One player and two
    // rooms give 980 + 320 + 128 + 128 = 1556. Without rooms even the 128-byte list head is
    // absent, so the block ends after the titles.
    const std::size_t size = 980 + 320 * records + (rooms.empty() ? 0 : 128 + 64 * rooms.size());
    RecordImage e(size);
    e.Text(20, "room").Int(320, titles.empty() ? 0 : 1).Int(328, static_cast<int>(rooms.size()));
    // The record counts are the sole boundary between players and watchers, which lie back to back
    // from offset 620; a count that disagrees with the records shifts everything behind them.
    e.Int(444, 3).Int(452, static_cast<int>(players.size())).Int(456, static_cast<int>(watchers.size()));
    std::size_t at = 620;
    for (const auto* list : {&players, &watchers})
        for (const RecordImage& p : *list) {
            for (std::size_t k = 0; k < 320; ++k)
                e.Fill(at + k, 1, p.Bytes()[k]);
            at += 320;
        }
    e.Text(at, titles);
    // The title area keeps its full 360 bytes even when the text is empty, because the room list
    // is found by position and not by a stored offset.
    at += 360;
    if (!rooms.empty()) {
        // The list head repeats the room count already stored at offset 328. Passing headCount
        // makes the two disagree on purpose; -1 keeps them equal.
        e.Int(at + 8, headCount < 0 ? static_cast<int>(rooms.size()) : headCount).Int(at + 12, mode);
        at += 128;
        for (std::size_t i = 0; i < rooms.size(); ++i) {
            const int lo = 1000 * static_cast<int>(i);
            // Two pairs of bounds, first for score and then for silver, both equal here: item 2
            // admits 2000 to 3000 in either.
            e.Int(at, rooms[i]).Int(at + 4, lo).Int(at + 8, lo + 1000).Int(at + 12, lo).Int(at + 16, lo + 1000);
            at += 64;
        }
    }
    return e;
}

class LobbyTest : public ::testing::Test
{
protected:
    LobbyTest() : app("qnbe", 31310, 6, 1)
    {
        // These values must agree with the records the tests build: the own user is accepted only
        // on chair 0, and room 88 is the middle one of 87, 88, 89, so it has a neighbour on both
        // sides.
        app.Launch().userId = kOwnId;
        app.Launch().roomId = 88;
        app.Launch().tableNo = 3;
        app.Launch().chairNo = 0;
    }
    CGameApp app;
};

} // namespace

TEST(LobbyBlocks, ShortestLengthsAndTheUpperBound)
{
    // Most types are probed one byte below and exactly at their shortest length. The (1 << 20) + 1
    // case is long enough for its type and fails on the upper bound alone, and type 99 shows that
    // an unknown type is refused whatever its length.
    struct Case {
        std::size_t length;
        std::uint32_t type;
        bool ok;
    } cases[] = {{319, CD_ADD_WATCHER, false},
                 {320, CD_ADD_WATCHER, true},
                 {319, CD_USER_DETAIL, false},
                 {15, CD_PLAYER_QUIT, false},
                 {16, CD_PLAYER_QUIT, true},
                 {271, CD_SIGN_REPLY, false},
                 {272, CD_SIGN_REPLY, true},
                 {0, CD_FRAME_DATA, false},
                 {979, CD_ENTER_DATA, false},
                 {980, CD_ENTER_DATA, true},
                 {(1u << 20) + 1, CD_ADD_WATCHER, false},
                 {188, CD_GAME_REPORT, false},
                 {320, 99, false}};
    for (const Case& c : cases)
        EXPECT_EQ(LobbyBlockAcceptable(c.type, c.length), c.ok) << c.type << " " << c.length;
}

TEST(LobbyBlocks, EnterDataLengthTakesTheCountsOnlyWhenTheyFit)
{
    EXPECT_EQ(EnterDataLength(Enter({Player(kOwnId, 0)}, {}).Data(), 1300), 1300u);
    // The passed length is larger than the block, so the result must come from the counts: 980 +
    // 128 for the list head, 3 records of 320 and 2 rooms of 64, together 2196.
    EXPECT_EQ(EnterDataLength(Enter({Player(1, 0), Player(2, 1)}, {Player(3, 0)}, "", {1, 2}).Data(), 9999),
              1108u + 960 + 128);
    RecordImage e = Enter({}, {});
    EXPECT_EQ(EnterDataLength(e.Data(), e.Size()), 980u);
    // One byte less than the 620-byte head gives 0, before any count is considered.
    EXPECT_EQ(EnterDataLength(e.Data(), 619), 0u);
    // Each bad count is tried alone in an otherwise valid block. INT_MAX times 320 does not fit in
    // 32 bits, so a narrow product could wrap to a small, acceptable length; 4000 watchers need
    // 1,280,000 bytes, far more than the 980 passed.
    for (auto [offset, value] :
         std::vector<std::pair<std::size_t, int>>{{452, -1}, {456, -1}, {452, INT_MAX}, {456, 4000}, {328, INT_MAX}}) {
        RecordImage bad = Enter({}, {});
        bad.Int(offset, value);
        EXPECT_EQ(EnterDataLength(bad.Data(), bad.Size()), 0u) << offset << " " << value;
    }
}

TEST(LobbyBlocks, TheCipherIsAes128EcbUnderTheLobbyKeyWithZeroFilledTails)
{
    // FIPS-197 C.1 under the development key.
    const std::vector<std::uint8_t> plain = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                             0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    std::vector<std::uint8_t> cipher;
    ASSERT_TRUE(EncipherCopyData(plain.size(), plain.data(), cipher));
    ASSERT_EQ(cipher.size(), 16u);
    EXPECT_EQ(cipher[0], 0x69);
    EXPECT_EQ(cipher[15], 0x5a);
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(DecipherCopyData(cipher.size(), back, cipher.data()));
    EXPECT_EQ(back, plain);
    // A trailing part shorter than a block cannot be deciphered: it reads as zeros, never as old memory.
    cipher.resize(16 + 5, 0xEE);
    // The output vector still holds the 16 bytes of the previous call, so this also shows that it
    // is resized to the input length.
    ASSERT_TRUE(DecipherCopyData(cipher.size(), back, cipher.data()));
    ASSERT_EQ(back.size(), 21u);
    EXPECT_EQ(std::vector<std::uint8_t>(back.begin() + 16, back.end()), std::vector<std::uint8_t>(5, 0));
    // Our own request of 160 bytes becomes 160 bytes.
    std::vector<std::uint8_t> request(160, 7);
    // Ten whole blocks go in and ten come out: no padding block is added, and the 21 bytes left in
    // the output are replaced, not appended to.
    ASSERT_TRUE(EncipherCopyData(request.size(), request.data(), cipher));
    EXPECT_EQ(cipher.size(), 160u);
}

TEST_F(LobbyTest, EnterDataFillsSeatsWatchersTitlesAndTheRoomList)
{
    RecordImage e = Enter({Player(kOwnId, 0), Player(5002, 1)}, {Player(5003, 0, 0, 1)}, Gbk(u8"新手|棋士||大师"),
                          {87, 88, 89}, -1, 1);
    EXPECT_EQ(app.Lobby().OnEnterGameData(e.Data(), e.Size()), 1);
    EXPECT_EQ(app.Table().tableNo, 3);
    EXPECT_EQ(app.Table().playerCount, 2);
    EXPECT_EQ(app.GetSeat(0)->userId, kOwnId);
    EXPECT_EQ(app.GetSeat(1)->userId, 5002);
    EXPECT_EQ(app.GetWatcher(0)->userId, 5003);
    EXPECT_EQ(app.GetTitleText(0), Gbk(u8"新手"));
    EXPECT_EQ(app.GetTitleText(1), Gbk(u8"棋士"));
    // The doubled bar does not give the last title index 3.
    EXPECT_EQ(app.GetTitleText(3), "");
    ASSERT_EQ(app.RoomList().size(), 3u);
    EXPECT_EQ(app.RoomList()[2].roomId, 89);
    EXPECT_EQ(app.GetRoomSwitchMode(), 1);
}

TEST_F(LobbyTest, EnterDataResultAndWhatIsLeftOut)
{
    // A player of another chair who left the game is left out in a leave-game room without random tables.
    RecordImage e = Enter({Player(kOwnId, 0), Player(5002, 1, 12)}, {});
    // State 12 in the second record is dropped only under this flag alone; adding the random-table
    // flag below keeps the same record, and the count goes from 1 to 2.
    e.Int(292, kRoomB_LeaveGame);
    EXPECT_EQ(app.Lobby().OnEnterGameData(e.Data(), e.Size()), 1);
    EXPECT_EQ(app.Table().playerCount, 1);
    EXPECT_EQ(app.GetSeat(1)->userId, 0);
    e.Int(292, kRoomB_LeaveGame | kRoomB_RandomTable);
    EXPECT_EQ(app.Lobby().OnEnterGameData(e.Data(), e.Size()), 1);
    EXPECT_EQ(app.Table().playerCount, 2);

    // Own user elsewhere, missing, or with another looker-on flag: 0 (the enter data comes once per stay, so
    // each case gets an application of its own).
    for (const RecordImage& e2 :
         {Enter({Player(kOwnId, 1)}, {}), Enter({Player(5002, 1)}, {}), Enter({Player(kOwnId, 0, 0, 1)}, {})}) {
        CGameApp other("qnbe", 31310, 6, 1);
        other.Launch().userId = kOwnId;
        other.Launch().chairNo = 0;
        EXPECT_EQ(other.Lobby().OnEnterGameData(e2.Data(), e2.Size()), 0);
    }
}

TEST_F(LobbyTest, ShortBlocksAndNegativeCountsChangeNothing)
{
    RecordImage e = Enter({Player(kOwnId, 0), Player(5002, 1)}, {}, "", {87, 88});
    // The block needs 980 + 640 + 128 + 128 = 1876 bytes. One missing byte refuses it as a whole,
    // although only the last room is cut.
    EXPECT_EQ(app.Lobby().OnEnterGameData(e.Data(), e.Size() - 1), 0);
    RecordImage negative = Enter({Player(kOwnId, 0)}, {});
    negative.Int(456, -5);
    EXPECT_EQ(app.Lobby().OnEnterGameData(negative.Data(), negative.Size()), 0);
    // The own player's record was valid in both blocks, so an empty seat proves that the counts
    // are checked before anything is stored.
    EXPECT_EQ(app.GetSeat(0)->userId, 0);
    EXPECT_EQ(app.Table().tableNo, 0);
    EXPECT_TRUE(app.RoomList().empty());
}

TEST_F(LobbyTest, ARoomListHeadOfAnotherCountLeavesTheListAndALongListIsTakenWhole)
{
    std::vector<int> many;
    many.reserve(40);
    for (int i = 0; i < 40; ++i)
        many.push_back(60 + i);
    RecordImage e = Enter({Player(kOwnId, 0)}, {}, "", many);
    EXPECT_EQ(app.Lobby().OnEnterGameData(e.Data(), e.Size()), 1);
    EXPECT_EQ(app.RoomList().size(), 40u);
    // Three rooms are announced at offset 328 but two in the list head. The enter data still
    // succeeds with 1; just the room list is skipped, so the 40 rooms taken before remain.
    RecordImage mismatch = Enter({Player(kOwnId, 0)}, {}, "", {1, 2, 3}, 2);
    EXPECT_EQ(app.Lobby().OnEnterGameData(mismatch.Data(), mismatch.Size()), 1);
    EXPECT_EQ(app.RoomList().size(), 40u);
}

TEST_F(LobbyTest, SignRepliesThatAnswerNoWaitingRequestAreDropped)
{
    LobbyBlock reply;
    reply.type = CD_SIGN_REPLY;
    reply.bytes.assign(272, 0);
    EXPECT_FALSE(app.Lobby().TakeSignReply(reply)); // cookie 0: never issued
    // Now the block is also shorter than the 272 bytes a reply needs. Both kinds of refusal raise
    // the same counter.
    reply.bytes.resize(100);
    EXPECT_FALSE(app.Lobby().TakeSignReply(reply));
    EXPECT_EQ(app.Lobby().DroppedSignReplies(), 2);
    // Without a lobby the request gives nothing at once.
    std::string sign = "old";
    // The output string is cleared even when no sign is available, so a caller cannot mistake an
    // older sign for a new one.
    EXPECT_EQ(app.Lobby().RequestLobbySign(sign), 0);
    EXPECT_EQ(sign, "");
}

TEST_F(LobbyTest, FindAdjacentRoomByScoreOrSilverAndSwitchRoomRefusals)
{
    // Score 1500 and silver 2500 fall into different rooms' bounds, which lets the same search
    // tell which of the two is compared.
    RecordImage e = Enter({Player(kOwnId, 0, 0, 0, 1500, 2500)}, {}, "", {87, 88, 89});
    ASSERT_EQ(app.Lobby().OnEnterGameData(e.Data(), e.Size()), 1);
    // Bounds of item i: 1000 i to 1000 i + 1000, for score and silver.
    EXPECT_EQ(app.Lobby().FindAdjacentRoom(1), -1); // 87: 0-1000, score 1500 above
    // Argument 1 looks at the entry before the own room and 0 at the one after it. The enter data
    // set mode 0, which compares the score.
    EXPECT_EQ(app.Lobby().FindAdjacentRoom(0), -1); // 89: 2000-3000, score 1500 below
    app.SetRoomSwitchMode(1);
    EXPECT_EQ(app.Lobby().FindAdjacentRoom(0), 89); // silver 2500 within 2000-3000
    app.Launch().roomId = 89;
    EXPECT_EQ(app.Lobby().FindAdjacentRoom(0), -1); // past the end
    app.Launch().roomId = 50;
    EXPECT_EQ(app.Lobby().FindAdjacentRoom(1), -1);
    EXPECT_EQ(app.Lobby().SwitchRoom(89), 0); // own room not listed
    app.Launch().roomId = 88;
    EXPECT_EQ(app.Lobby().SwitchRoom(-1), 0);
    bool closed = false;
    app.Lobby().SetCloseMainWindow([&] { closed = true; });
    // The result 1 means that the request passed the checks on both rooms, not that a switch took
    // place.
    EXPECT_EQ(app.Lobby().SwitchRoom(89), 1); // no lobby: nothing sent, the window stays
    EXPECT_FALSE(closed);
}
