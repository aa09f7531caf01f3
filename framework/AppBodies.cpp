#include "framework/AppBodies.h"

#include "framework/BodyReader.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr std::size_t kSeatNameEntry = 52;
constexpr std::size_t kSeatNameField = 48;

// The player list whose count is at `countAt` and whose records start at `listAt`: false when the body ends
// before the list or before the last record it counts, or the count is negative. `end` is where the list ends.
bool ReadPlayerList(const BodyReader& r, std::size_t countAt, std::size_t listAt, TablePlayers& out, std::size_t& end)
{
    if (!r.Has(0, listAt))
        return false;
    const std::int32_t count = r.Word(countAt);
    if (count < 0)
        return false;
    end = listAt + static_cast<std::size_t>(count) * sizeof(PlayerInfo);
    if (r.Length() < end)
        return false;
    out.assign(static_cast<std::size_t>(std::min(count, BodyReader::kChairs)), PlayerInfo{});
    for (std::size_t i = 0; i < out.size(); ++i)
        r.Copy(listAt + i * sizeof(PlayerInfo), out[i]);
    return true;
}

bool ReadBalance(const void* body, std::size_t length, std::size_t chairAt, BalanceNotice& out)
{
    const BodyReader r(body, length);
    if (!r.Has(chairAt, 4))
        return false;
    out.userId = r.Word(0);
    out.kind = r.Word(4);
    out.currency = r.Word(8);
    out.gameId = r.Word(12);
    out.amount = r.Word(24);
    out.chair = r.Word(chairAt);
    return true;
}

} // namespace

bool ReadRandomTable(const void* body, std::size_t length, RandomTableNotice& out)
{
    const BodyReader r(body, length);
    if (!ReadPlayerList(r, 8, 64, out.players, out.end))
        return false;
    out.tableNo = r.Word(4);
    for (std::size_t i = 0; i < out.chairUsers.size(); ++i)
        out.chairUsers[i] = r.Word(12 + 4 * i);
    return true;
}

bool ReadTableChange(const void* body, std::size_t length, TableChangeNotice& out)
{
    const BodyReader r(body, length);
    std::size_t end = 0;
    if (!ReadPlayerList(r, 16, 68, out.players, end))
        return false;
    out.tableNo = r.Word(8);
    out.ownChair = r.Word(12);
    return true;
}

bool ReadTableStatus(const void* data, std::size_t length, TableStatus& out)
{
    const BodyReader r(data, length);
    std::size_t end = 0;
    if (!ReadPlayerList(r, 8, 60, out.players, end))
        return false;
    out.gameState =
        r.Left(end) ? std::span<const unsigned char>(r.At(end), r.Left(end)) : std::span<const unsigned char>();
    return true;
}

bool ReadSeatNames(const void* body, std::size_t length, std::array<SeatName, 8>& out)
{
    const BodyReader r(body, length);
    if (!r.Has(0, kSeatNameEntry * out.size()))
        return false;
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i].userId = r.Word(kSeatNameEntry * i);
        out[i].name = r.Text(kSeatNameEntry * i + 4, kSeatNameField);
    }
    return true;
}

bool ReadRecharge(const void* body, std::size_t length, BalanceNotice& out)
{
    return ReadBalance(body, length, 112, out);
}

bool ReadBalanceUpdate(const void* body, std::size_t length, BalanceNotice& out)
{
    return ReadBalance(body, length, 152, out);
}

bool ReadScoreResult(const void* body, std::size_t length, ScoreResult& out)
{
    const BodyReader r(body, length);
    if (!r.Has(0, 16))
        return false;
    out.userId = r.Word(0);
    out.chair = r.Word(8);
    out.change = r.Word(12);
    return true;
}

bool ReadPlayerValue(const void* body, std::size_t length, PlayerValueNotice& out)
{
    const BodyReader r(body, length);
    if (!r.Has(0, 12))
        return false;
    out.userId = r.Word(0);
    out.chair = r.Word(4);
    out.value = r.Word(8);
    return true;
}

bool ReadSilverLimits(const void* data, std::size_t length, SilverLimits& out)
{
    const BodyReader r(data, length);
    if (!r.Has(0, 16))
        return false;
    out.silver = r.Word(8);
    out.limit = r.Word(12);
    return true;
}
