// The readers of the framework's notification bodies, on byte images built from the documented offsets: where
// each field is read from, where a player list ends, and the boundaries at which a body is refused. How the
// application applies what they read is tested with the application.
#include "framework/AppBodies.h"

#include "RecordImage.h"

#include <gtest/gtest.h>

namespace {

// The lengths are written as a head plus a number of 136-byte player records, so a wrong head
// size, record size or count shows up as a wrong end or a wrong refusal.
TEST(AppBodies, PlayerListsAndWhatFollowsThem)
{
    // 341 bytes: a 64-byte head, two players of 136 bytes and five bytes that belong to neither.
    // An end of 336 shows that the reader stops after the counted players and not at the end of
    // the body.
    RecordImage random(64 + 2 * 136 + 5);
    random.Int(4, 12).Int(8, 2).Int(12, 7).Int(16, 8).Int(64, 7).Int(64 + 136, 8);
    RandomTableNotice notice;
    ASSERT_TRUE(ReadRandomTable(random.Data(), random.Size(), notice));
    EXPECT_EQ(notice.tableNo, 12);
    EXPECT_EQ(notice.chairUsers[0], 7);
    EXPECT_EQ(notice.chairUsers[1], 8);
    ASSERT_EQ(notice.players.size(), 2u);
    EXPECT_EQ(notice.players[1].userId, 8);
    EXPECT_EQ(notice.end, 64u + 2 * 136); // the game's part starts here

    // This image has no spare byte: 68 + 136 = 204. With 203 bytes the one counted player no
    // longer fits, and the body is refused as a whole.
    RecordImage change(68 + 136);
    change.Int(8, 20).Int(12, 3).Int(16, 1).Int(68, 5);
    TableChangeNotice moved;
    ASSERT_TRUE(ReadTableChange(change.Data(), change.Size(), moved));
    EXPECT_EQ(moved.tableNo, 20);
    EXPECT_EQ(moved.ownChair, 3);
    ASSERT_EQ(moved.players.size(), 1u);
    EXPECT_EQ(moved.players[0].userId, 5);
    EXPECT_FALSE(ReadTableChange(change.Data(), change.Size() - 1, moved));

    // Here the bytes behind the players are handed out as the game state: 60 + 136 = 196, so the
    // three 0xAB bytes start at 196.
    RecordImage status(60 + 136 + 3);
    status.Int(8, 1).Int(60, 9).Fill(60 + 136, 3, 0xAB);
    TableStatus table;
    ASSERT_TRUE(ReadTableStatus(status.Data(), status.Size(), table));
    ASSERT_EQ(table.players.size(), 1u);
    EXPECT_EQ(table.players[0].userId, 9);
    ASSERT_EQ(table.gameState.size(), 3u);
    EXPECT_EQ(table.gameState[2], 0xAB);
    // The same TableStatus is read into again, now without the extra bytes. The state of the
    // earlier read must be gone, so the reader has to replace gameState and not append to it.
    ASSERT_TRUE(ReadTableStatus(status.Data(), 60 + 136, table));
    EXPECT_TRUE(table.gameState.empty());
    EXPECT_FALSE(ReadTableStatus(nullptr, 1000, table));
}

TEST(AppBodies, FieldsOfTheOnePlayerNotices)
{
    // Eight entries of 52 bytes make 416: a 4-byte user id and a 48-byte name per chair. Chair 7
    // starts at 364 and its name at 368.
    RecordImage names(416);
    names.Int(52 * 7, 42).Text(52 * 7 + 4, "seven").Fill(4, 48, 'N');
    std::array<SeatName, 8> seats;
    ASSERT_TRUE(ReadSeatNames(names.Data(), names.Size(), seats));
    EXPECT_EQ(seats[7].userId, 42);
    EXPECT_EQ(seats[7].name, "seven");
    EXPECT_EQ(seats[0].name, std::string(48, 'N')); // a full field without a NUL ends at the field
    EXPECT_FALSE(ReadSeatNames(names.Data(), 415, seats));

    // Both balance bodies share their leading fields and differ in where the chair lies. The body
    // is sized to end with the chair, so taking off one byte cuts into that field.
    const struct {
        bool update;
        std::size_t chairAt;
    } balances[] = {{false, 112}, {true, 152}};
    for (const auto& b : balances) {
        RecordImage body(b.chairAt + 4);
        body.Int(0, 7).Int(4, 2).Int(8, 1).Int(12, 77).Int(24, 500).Int(b.chairAt, 3);
        BalanceNotice notice;
        // One expression can pick either reader because the two have the same signature; that has
        // to stay so for this line to compile.
        const auto read = b.update ? ReadBalanceUpdate : ReadRecharge;
        ASSERT_TRUE(read(body.Data(), body.Size(), notice)) << b.chairAt;
        EXPECT_EQ(notice.userId, 7);
        EXPECT_EQ(notice.kind, 2);
        EXPECT_EQ(notice.currency, 1);
        EXPECT_EQ(notice.gameId, 77);
        EXPECT_EQ(notice.amount, 500);
        EXPECT_EQ(notice.chair, 3);
        EXPECT_FALSE(read(body.Data(), body.Size() - 1, notice)) << b.chairAt;
    }

    // The change is the last word, at 12 to 15, so a length of 15 cuts it. It is signed: a loss
    // arrives as a negative number.
    RecordImage score(16);
    score.Int(0, 7).Int(8, 2).Int(12, -5);
    ScoreResult result;
    ASSERT_TRUE(ReadScoreResult(score.Data(), score.Size(), result));
    EXPECT_EQ(result.chair, 2);
    EXPECT_EQ(result.change, -5);
    EXPECT_FALSE(ReadScoreResult(score.Data(), 15, result));

    RecordImage value(12);
    value.Int(0, 7).Int(4, 1).Int(8, 33);
    PlayerValueNotice notice;
    ASSERT_TRUE(ReadPlayerValue(value.Data(), value.Size(), notice));
    EXPECT_EQ(notice.chair, 1);
    EXPECT_EQ(notice.value, 33);
    EXPECT_FALSE(ReadPlayerValue(value.Data(), 11, notice));

    RecordImage limits(16);
    limits.Int(8, 300).Int(12, 1000);
    SilverLimits silver;
    ASSERT_TRUE(ReadSilverLimits(limits.Data(), limits.Size(), silver));
    EXPECT_EQ(silver.silver, 300);
    EXPECT_EQ(silver.limit, 1000);
    EXPECT_FALSE(ReadSilverLimits(limits.Data(), 15, silver));
}

} // namespace
