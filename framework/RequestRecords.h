// The fixed records of the framework's request bodies and of the activity configuration reply. All words are
// 32-bit little-endian, texts NUL-terminated GBK fields, and every byte not named is zero when the client builds
// the record. The machine id is the 32-byte field GetMachineId fills.
//
//   EnterInfo (108)        first part of the enter request: the own slot's user id and status, game, room,
//                          table, chair, machine id, looker-on flag, the application's enter extra, the room's
//                          enter value
//   LeaveBody (96)         leave table / leave game: who leaves and his chair, whether he is someone else, the
//                          own chair and user id, machine id
//   SafeBoxTransfer (112)  moving silver between the game and the safe box (direction 1 save, 2 take)
//   ActivityConfig (1104)  the reply of the activity configuration: enabled flag, count (at most 10), ten
//                          activity indices and a text of "|"-separated pieces "<width>x<height>!<address>"
#pragma once

#include <cstddef>
#include <cstdint>

struct EnterInfo {
    std::int32_t userId;         // +0
    std::int32_t status;         // +4
    std::int32_t gameId;         // +8
    std::int32_t roomId;         // +12
    std::int32_t tableNo;        // +16
    std::int32_t chairNo;        // +20
    char machineId[32];          // +24
    std::int32_t lookerOn;       // +56
    char reserved0[12];          // +60
    std::int32_t enterExtra;     // +72
    char reserved1[12];          // +76
    std::int32_t roomEnterValue; // +88
    char reserved2[16];          // +92
};

struct LeaveBody {
    std::int32_t userId;      // +0 the user who leaves
    std::int32_t roomId;      // +4
    std::int32_t tableNo;     // +8
    std::int32_t chairNo;     // +12 his chair
    std::int32_t someoneElse; // +16 1 when he is not the own user
    std::int32_t tableNo2;    // +20
    std::int32_t ownChair;    // +24
    std::int32_t ownUserId;   // +28
    char machineId[32];       // +32
    char reserved[32];        // +64
};

struct SafeBoxTransfer {
    std::int32_t userId;     // +0
    std::int32_t gameId;     // +4
    std::int32_t roomId;     // +8
    std::int32_t tableNo;    // +12
    std::int32_t chairNo;    // +16
    std::int32_t amount;     // +20
    std::int32_t answer;     // +24 protection answer (take only)
    char reserved0[20];      // +28
    char machineId[32];      // +48
    std::int32_t seatSilver; // +80 silver of the own seat
    std::int32_t direction;  // +84 1 save, 2 take
    char reserved1[24];      // +88
};

struct ActivityConfig {
    static constexpr int kMaxEntries = 10;
    std::int32_t enabled;            // +0
    std::int32_t count;              // +4
    std::int32_t index[kMaxEntries]; // +8
    char text[1056];                 // +48
};

static_assert(sizeof(EnterInfo) == 108 && offsetof(EnterInfo, machineId) == 24 && offsetof(EnterInfo, lookerOn) == 56 &&
              offsetof(EnterInfo, enterExtra) == 72 && offsetof(EnterInfo, roomEnterValue) == 88);
static_assert(sizeof(LeaveBody) == 96 && offsetof(LeaveBody, someoneElse) == 16 &&
              offsetof(LeaveBody, machineId) == 32);
static_assert(sizeof(SafeBoxTransfer) == 112 && offsetof(SafeBoxTransfer, answer) == 24 &&
              offsetof(SafeBoxTransfer, machineId) == 48 && offsetof(SafeBoxTransfer, direction) == 84);
static_assert(sizeof(ActivityConfig) == 1104 && offsetof(ActivityConfig, index) == 8 &&
              offsetof(ActivityConfig, text) == 48);
