/*
 * Checks the lengths of blocks coming from the lobby and runs the AES cipher in both directions.
 * The check by type needs nothing but the length, whereas enter data has a second one that reads
 * counts and therefore works on plaintext. No state is kept between calls.
 */
#include "framework/LobbyBlocks.h"

#include "framework/RoomRecords.h"
#include "platform/ByteOrder.h"
#include "transport/CCipherMethod.h"
#include "transport/NetMessage.h"

#include <BuildKeys.h>

std::size_t LobbyBlockMinLength(std::uint32_t type)
{
    switch (type) {
    case CD_ENTER_DATA:
        // 620 + 360 = 980 bytes, which is enter data with no players, no watchers and no room
        // list.
        return kEnterPlayersOffset + kEnterTitleBytes;
    case CD_ADD_WATCHER:
    case CD_USER_DETAIL:
        return sizeof(PlayerSlot);
    case CD_PLAYER_QUIT:
        return sizeof(PlayerQuitInfo);
    case CD_FRAME_DATA:
        return 1;
    case CD_SIGN_REPLY:
        return kSignReplyMinBytes;
    default:
        return 0;
    }
}

bool LobbyBlockAcceptable(std::uint32_t type, std::size_t length)
{
    const std::size_t least = LobbyBlockMinLength(type);
    // Zero marks an unknown type and needs its own test, since every length would satisfy a
    // minimum of zero.
    return least != 0 && length >= least && length <= kLobbyBlockMaxBytes;
}

std::size_t EnterDataLength(const void* data, std::size_t length)
{
    if (data == nullptr || length < kEnterPlayersOffset)
        return 0;
    const auto* bytes = static_cast<const unsigned char*>(data);
    // The counts are widened to 64 bits so that multiplying even the largest 32-bit count by a
    // record size cannot overflow.
    const std::int64_t players = LoadLe32Signed(bytes + kEnterTableOffset + offsetof(TableInfo, playerCount));
    const std::int64_t watchers = LoadLe32Signed(bytes + kEnterTableOffset + offsetof(TableInfo, watcherCount));
    const std::int64_t rooms = LoadLe32Signed(bytes + offsetof(RoomInfo, roomListCount));
    if (players < 0 || watchers < 0)
        return 0;
    // Three players and one watcher without a room list need 980 bytes plus four PlayerSlot
    // records.
    std::int64_t need = static_cast<std::int64_t>(kEnterPlayersOffset + kEnterTitleBytes) +
                        static_cast<std::int64_t>(sizeof(PlayerSlot)) * (players + watchers);
    // A room count of zero or below adds nothing, not even the list head.
    if (rooms > 0)
        need += static_cast<std::int64_t>(kEnterRoomListHeadBytes) +
                static_cast<std::int64_t>(sizeof(RoomListItem)) * rooms;
    // Beyond the largest block no count is believable.
    if (need > static_cast<std::int64_t>(kLobbyBlockMaxBytes))
        return 0;
    return static_cast<std::size_t>(need);
}

namespace {

int RunLobbyCipher(std::size_t n, const void* input, std::vector<std::uint8_t>& out, std::uint32_t direction)
{
    out.clear();
    if (n > kLobbyBlockMaxBytes || (n > 0 && input == nullptr))
        return 0;
    // Rounds up to whole blocks: 20 bytes become 32, while 160 stay 160.
    const std::size_t whole = (n + 15) / 16 * 16;
    // The cipher reports one block more than it writes for whole blocks; the buffer holds what it reports.
    std::vector<std::uint8_t> buffer(whole + 16, 0);
    std::uint32_t written = 0;
    const CCipherMethod cipher;
    // Empty input skips the cipher and succeeds with an empty result.
    if (n > 0 && !cipher.RunCipher(buildkeys::kLobbyKey, 128, input, static_cast<std::uint32_t>(n), buffer.data(),
                                   static_cast<std::uint32_t>(buffer.size()), &written, CODEC_AES | direction))
        return 0;
    // For n = 20, enciphering keeps all 32 bytes because the padded block is needed to decipher
    // it; deciphering returns 20.
    buffer.resize(direction == CODEC_ENCODE ? whole : n);
    out = std::move(buffer);
    return 1;
}

} // namespace

int EncipherCopyData(std::size_t n, const void* plain, std::vector<std::uint8_t>& out)
{
    return RunLobbyCipher(n, plain, out, CODEC_ENCODE);
}

int DecipherCopyData(std::size_t n, std::vector<std::uint8_t>& out, const void* cipher)
{
    return RunLobbyCipher(n, cipher, out, CODEC_DECODE);
}
