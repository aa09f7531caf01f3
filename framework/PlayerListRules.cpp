/*
 * Works out what the player list shows and what a game's result changes, reading everything
 * through the application object and keeping no state. The listing, position and cell functions do
 * not call one another, so the caller combines them. Only the result function writes to seats, and
 * it returns the chairs it wrote.
 */
#include "framework/PlayerListRules.h"

#include "framework/BodyReader.h"
#include "framework/CGameApp.h"
#include "platform/Text.h"

#include <cstring>

namespace {
// False for a watcher, so in an anonymous room he is still listed every named slot.
bool AnonymousSeated(const CGameApp& app) { return app.IsAnonymousRoom() && !app.IsLookerOn(); }

constexpr std::size_t kResultFieldsEnd = 416 + 16 * 8; // the level titles are the last field read
} // namespace

bool IsPlayerListed(const CGameApp& app, const PlayerSlot& slot)
{
    if (AnonymousSeated(app) && slot.userId != app.GetUserId())
        return false;
    return slot.userId != 0 && slot.userName[0] != '\0';
}

int PlayerRowPosition(const CGameApp& app, const std::vector<int>& rowUsers, const PlayerSlot& slot)
{
    const int end = static_cast<int>(rowUsers.size());
    if (slot.lookerOn)
        return end;
    // With rows for chairs 0, 2 and 5, a player of chair 3 passes the first two and goes in at
    // index 2.
    for (int i = 0; i < end; ++i) {
        const int userId = rowUsers[static_cast<std::size_t>(i)];
        if (app.IsWatcher(userId))
            return i;
        const int chair = app.GetPlayerChair(userId);
        // A user without a chair gives nothing to compare, so his row is passed over.
        if (chair < 0)
            continue;
        if (chair > slot.chairNo)
            return i;
    }
    return end;
}

PlayerRowCells MakePlayerRowCells(const CGameApp& app, const PlayerSlot& slot)
{
    PlayerRowCells cells;
    cells.name = FieldText(slot.userName, sizeof slot.userName);
    cells.level = FieldText(slot.levelTitle, sizeof slot.levelTitle);
    cells.score = std::to_string(slot.score);
    cells.silver = std::to_string(slot.silver);
    if (slot.lookerOn)
        cells.watched = app.GetSeatPlayerName(slot.chairNo);
    else
        cells.portraitIndex = app.GetPortraitIndex(slot.portraitId);
    return cells;
}

bool MayCallPlayer(const CGameApp& app, int userId)
{
    return userId != app.GetUserId() && !app.IsLookerOn() && !app.IsWatcher(userId);
}

std::array<unsigned char, 40> MakeCallRecord(const CGameApp& app, int calledUserId)
{
    std::array<unsigned char, 40> record{};
    // Six words fill bytes 0 to 23; the braces above already zeroed the other 16.
    const std::int32_t words[6] = {app.GetUserId(), app.GetRoomId(),  app.GetTableNo(),
                                   app.GetChairNo(), calledUserId,    app.GetPlayerChair(calledUserId)};
    std::memcpy(record.data(), words, sizeof words); // little-endian, as the records are
    return record;
}

std::vector<int> ApplyGameResultToSeats(CGameApp& app, const void* body, std::size_t length)
{
    const BodyReader r(body, length);
    std::vector<int> chairs;
    // All 544 bytes are required even for a small count, so no chair is updated from a partial
    // record.
    if (!r.Has(0, kResultFieldsEnd))
        return chairs;
    int count = r.Word(8);
    count = count < 0 ? 0 : (count > CGameApp::kSeats ? CGameApp::kSeats : count);
    for (int i = 0; i < count; ++i) {
        if (AnonymousSeated(app) && i != app.GetChairNo())
            continue;
        PlayerSlot* seat = app.GetSeat(i);
        if (!seat)
            continue;
        const auto at = static_cast<std::size_t>(i);
        seat->levelValue = r.Word(384 + 4 * at);
        GbkCopyField(seat->levelTitle, sizeof seat->levelTitle, r.Text(416 + 16 * at, 16));
        // The new score is the sum of two words, for chair 2 those at 168 and 296. Adding in 64
        // bits avoids undefined signed overflow.
        seat->score = static_cast<std::int32_t>(static_cast<std::int64_t>(r.Word(160 + 4 * at)) + r.Word(288 + 4 * at));
        seat->silver = static_cast<std::int32_t>(static_cast<std::int64_t>(r.Word(192 + 4 * at)) + r.Word(320 + 4 * at));
        chairs.push_back(i);
    }
    return chairs;
}
