#include "framework/PlayerListRules.h"

#include "RecordImage.h"
#include "framework/CGameApp.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr int kOwnId = 1001;

class PlayerListRules : public ::testing::Test
{
protected:
    PlayerListRules() : app("qnbe", 31310, 6, 1)
    {
        app.Launch().userId = kOwnId;
        app.Launch().roomId = 5;
        app.Launch().tableNo = 3;
        app.Launch().chairNo = 1;
    }
    PlayerSlot& Seat(int chair, int userId, const char* name)
    {
        PlayerSlot& s = app.Seats()[static_cast<std::size_t>(chair)];
        s.userId = userId;
        s.chairNo = chair;
        GbkCopyField(s.userName, sizeof s.userName, name);
        return s;
    }
    PlayerSlot& Watcher(int index, int userId, const char* name, int watches)
    {
        PlayerSlot& s = app.Watchers()[static_cast<std::size_t>(index)];
        s.userId = userId;
        s.chairNo = watches;
        s.lookerOn = 1;
        GbkCopyField(s.userName, sizeof s.userName, name);
        return s;
    }
    // Adds rows as the list does: each slot at its position, its old row removed first.
    std::vector<int> Arrive(const std::vector<const PlayerSlot*>& slots)
    {
        std::vector<int> rows;
        for (const PlayerSlot* s : slots) {
            if (!IsPlayerListed(app, *s))
                continue;
            std::erase(rows, s->userId);
            rows.insert(rows.begin() + PlayerRowPosition(app, rows, *s), s->userId);
        }
        return rows;
    }
    CGameApp app;
};

TEST_F(PlayerListRules, PlayersInChairOrderThenWatchersInArrivalOrder)
{
    const PlayerSlot& p2 = Seat(2, 12, "c");
    const PlayerSlot& p0 = Seat(0, 10, "a");
    const PlayerSlot& own = Seat(1, kOwnId, "me");
    const PlayerSlot& w1 = Watcher(0, 31, "w1", 0);
    const PlayerSlot& w2 = Watcher(1, 32, "w2", 2);
    EXPECT_EQ(Arrive({&w2, &p2, &w1, &own, &p0}), (std::vector<int>{10, kOwnId, 12, 32, 31}));
    // A slot that arrives again replaces its row.
    EXPECT_EQ(Arrive({&p0, &p2, &own, &p0, &w1, &w1}), (std::vector<int>{10, kOwnId, 12, 31}));
    // Slots without id or name are not listed.
    PlayerSlot empty{};
    PlayerSlot nameless{};
    nameless.userId = 77;
    EXPECT_EQ(Arrive({&empty, &nameless, &p0}), (std::vector<int>{10}));
}

TEST_F(PlayerListRules, AnAnonymousRoomListsOnlyTheOwnSlotWhereTheUserSits)
{
    const PlayerSlot& p0 = Seat(0, 10, "a");
    const PlayerSlot& own = Seat(1, kOwnId, "me");
    const PlayerSlot& w1 = Watcher(0, 31, "w1", 0);
    app.Room().optionsB |= kRoomB_Anonymous;
    EXPECT_EQ(Arrive({&p0, &own, &w1}), (std::vector<int>{kOwnId}));
    app.Launch().lookerOn = 1;
    EXPECT_EQ(Arrive({&p0, &own, &w1}), (std::vector<int>{10, kOwnId, 31}));
}

TEST_F(PlayerListRules, CellsOfPlayersAndWatchers)
{
    PlayerSlot& p0 = Seat(0, 10, "alpha");
    p0.score = 1234;
    p0.silver = -5;
    GbkCopyField(p0.levelTitle, sizeof p0.levelTitle, Gbk(u8"九级棋士"));
    const PlayerRowCells cells = MakePlayerRowCells(app, p0);
    EXPECT_EQ(cells.name, "alpha");
    EXPECT_EQ(cells.level, Gbk(u8"九级棋士"));
    EXPECT_EQ(cells.score, "1234");
    EXPECT_EQ(cells.silver, "-5");
    EXPECT_EQ(cells.watched, "");
    EXPECT_EQ(MakePlayerRowCells(app, Watcher(0, 31, "w", 0)).watched, "alpha");
    EXPECT_EQ(MakePlayerRowCells(app, Watcher(1, 32, "w", 9)).watched, ""); // no such chair
    EXPECT_EQ(MakePlayerRowCells(app, Watcher(2, 33, "w", 5)).watched, ""); // an empty chair
}

TEST_F(PlayerListRules, WhoMayBeCalledAndTheCallRecord)
{
    Seat(0, 10, "a");
    Seat(1, kOwnId, "me");
    Watcher(0, 31, "w", 0);
    EXPECT_TRUE(MayCallPlayer(app, 10));
    EXPECT_FALSE(MayCallPlayer(app, kOwnId));
    EXPECT_FALSE(MayCallPlayer(app, 31));
    app.Launch().lookerOn = 1;
    EXPECT_FALSE(MayCallPlayer(app, 10));

    const auto record = MakeCallRecord(app, 10);
    RecordImage expected(40);
    expected.Int(0, kOwnId).Int(4, 5).Int(8, 3).Int(12, 1).Int(16, 10).Int(20, 0);
    EXPECT_EQ(std::vector<unsigned char>(record.begin(), record.end()), expected.Bytes());
}

TEST_F(PlayerListRules, AGameResultChangesTheSeatsItCounts)
{
    Seat(0, 10, "a");
    Seat(1, kOwnId, "me");
    RecordImage result(632);
    result.Int(8, 2);
    for (int i = 0; i < 8; ++i) {
        const auto at = static_cast<std::size_t>(i);
        result.Int(160 + 4 * at, 1000 + i).Int(288 + 4 * at, 10).Int(192 + 4 * at, 500).Int(320 + 4 * at, -100);
        result.Int(384 + 4 * at, 7 + i).Text(416 + 16 * at, "T" + std::to_string(i));
    }
    EXPECT_EQ(ApplyGameResultToSeats(app, result.Data(), result.Size()), (std::vector<int>{0, 1}));
    EXPECT_EQ(app.Seats()[1].score, 1011);
    EXPECT_EQ(app.Seats()[1].silver, 400);
    EXPECT_EQ(app.Seats()[1].levelValue, 8);
    EXPECT_STREQ(app.Seats()[1].levelTitle, "T1");
    EXPECT_EQ(app.Seats()[2].score, 0); // beyond the count

    // A count beyond the seats is kept to 8; a title without NUL stays inside its 16 bytes.
    result.Int(8, 1000).Fill(416, 16, 'x');
    EXPECT_EQ(ApplyGameResultToSeats(app, result.Data(), result.Size()).size(), 8u);
    EXPECT_EQ(std::strlen(app.Seats()[0].levelTitle), 15u);
    // Short record: nothing.
    EXPECT_TRUE(ApplyGameResultToSeats(app, result.Data(), 500).empty());
    // Anonymous, seated: only the own chair.
    app.Room().optionsB |= kRoomB_Anonymous;
    EXPECT_EQ(ApplyGameResultToSeats(app, result.Data(), result.Size()), (std::vector<int>{1}));
}

} // namespace
