/*
 * Works out an identifier for the machine on first use and answers later calls from a stored copy
 * guarded by a mutex. The INI value, and after it a random id, come into play only when no
 * hardware address is found.
 */
#include "framework/MachineId.h"

#include "framework/Paths.h"
#include "framework/TextUtils.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/MachineAddress.h"
#include "platform/Text.h"
#include "transport/Utilities.h"

#include <cstring>
#include <mutex>
#include <optional>

namespace {
std::mutex g_lock;
std::optional<std::string> g_id;

std::string WorkOutId()
{
    unsigned char buffer[128];
    if (GetMacAddresses(buffer) >= 1) {
        std::string hex;
        BytesToHex(buffer, sizeof buffer, hex);
        // One 6-byte address gives 12 digits, and the zeroed rest of the buffer fills the other
        // 19.
        return hex.substr(0, kMachineIdSize - 1);
    }
    const std::string ini = GetPlatformIniPath();
    char stored[kMachineIdSize];
    GetPrivateProfileString("SYSTEM", "UniqueID", "", stored, sizeof stored, ini);
    std::string id = stored;
    TrimSpaces(id);
    if (id.empty()) {
        if (MakeRandomId(id)) {
            CreateFolder(DirectoryOf(ini));
            WritePrivateProfileString("SYSTEM", "UniqueID", id.c_str(), ini);
        }
    }
    return id;
}
} // namespace

int GetMacAddresses(unsigned char (&buffer)[128])
{
    std::memset(buffer, 0, sizeof buffer);
    std::vector<EthernetAddress> list;
    if (!ListEthernetAddresses(list))
        return -1;
    std::size_t used = 0;
    for (const EthernetAddress& a : list) {
        if (used + a.bytes.size() > sizeof buffer)
            continue;
        std::memcpy(buffer + used, a.bytes.data(), a.bytes.size());
        used += a.bytes.size();
    }
    // Interfaces left out for lack of room still count: with 22 of them, 21 addresses fit and 22
    // is returned.
    return static_cast<int>(list.size());
}

std::string GetMachineId()
{
    // The lock stays held while the id is worked out, so two simultaneous first calls cannot each
    // create a random one.
    std::lock_guard<std::mutex> guard(g_lock);
    if (!g_id)
        g_id = WorkOutId();
    return *g_id;
}

void GetMachineId(char (&out)[kMachineIdSize])
{
    GbkCopyField(out, sizeof out, GetMachineId());
}

void ResetMachineIdCache()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_id.reset();
}
