/*
 * Maps a reported system version to flag bits and caches the host's result for the process. The
 * product type is settled first, because NT versions from 6.0 on share their numbers between
 * workstation and server and need it to pick a bit. An unknown version adds no system bit, though
 * product bits may still be set.
 */
#include "transport/OsVersion.h"

#include <strings.h>

#include <atomic>

namespace {

// The version bits of an NT system.
std::uint32_t NtVersionBits(std::uint32_t major, std::uint32_t minor, bool workstation, bool serverR2)
{
    // Majors below 4 also count as NT 4.
    if (major <= 4)
        return OS_NT4;
    if (major == 5) {
        switch (minor) {
        case 0:
            return OS_WIN2000;
        case 1:
            return OS_WINXP;
        case 2:
            return serverR2 ? OS_SERVER2003R2 : OS_SERVER2003;
        default:
            return 0;
        }
    }
    if (major == 6) {
        switch (minor) {
        case 0:
            // Whatever is not marked as workstation, including a domain controller or an unknown
            // product type, takes the server bit.
            return workstation ? OS_VISTA : OS_SERVER2008;
        case 1:
            return workstation ? OS_WIN7 : OS_SERVER2008R2;
        case 2:
            return workstation ? OS_WIN8 : OS_SERVER2012;
        case 3:
            return workstation ? OS_WIN81 : OS_SERVER2012R2;
        default:
            return 0;
        }
    }
    if (major == 10) {
        if (minor != 0)
            return 0;
        return workstation ? OS_WIN10 : OS_SERVER2016;
    }
    if (major > 10)
        return OS_ABOVE_WIN10;
    return 0; // majors 7 to 9 never existed
}

// 0 stands for "not worked out yet".
std::atomic<std::uint32_t> g_flags{0};

} // namespace

std::uint32_t ReadProductTypeFlags(const std::string& registryText)
{
    if (strcasecmp(registryText.c_str(), "SERVERNT") == 0)
        return OS_SERVER;
    if (strcasecmp(registryText.c_str(), "WINNT") == 0)
        return OS_WORKSTATION;
    return 0;
}

std::uint32_t ComputeOsVersionFlags(const OsVersionInfo& info)
{
    std::uint32_t flags = 0;
    switch (info.productType) {
    case 1:
        // Only this case sets OS_PRODUCT_FROM_RECORD; a workstation recognized from the registry
        // text lacks it.
        flags |= OS_WORKSTATION | OS_PRODUCT_FROM_RECORD;
        break;
    case 2:
        flags |= OS_DOMAIN_CONTROLLER;
        break;
    case 3:
        flags |= OS_SERVER;
        break;
    default:
        flags |= ReadProductTypeFlags(info.registryProductType);
        break;
    }
    const bool workstation = (flags & OS_WORKSTATION) != 0;
    switch (info.platformId) {
    case 0:
        flags |= OS_WIN32S;
        break;
    case 1:
        // Version 4.0 gives OS_WIN95, 4.10 OS_WIN98 and 4.90 OS_WINME; another 4.x minor adds no
        // bit.
        if (info.major < 4 || (info.major == 4 && info.minor == 0))
            flags |= OS_WIN95;
        else if (info.minor == 10)
            flags |= OS_WIN98;
        else if (info.minor == 90)
            flags |= OS_WINME;
        break;
    case 2:
        flags |= NtVersionBits(info.major, info.minor, workstation, info.serverR2);
        break;
    default:
        break;
    }
    return flags;
}

OsVersionInfo ReadHostVersion()
{
    OsVersionInfo info;
    info.platformId = 2;
    info.major = 10;
    info.minor = 0;
    info.productType = 1;
    return info;
}

int GetOsVersionFlags(std::uint32_t* flags)
{
    std::uint32_t known = g_flags.load(std::memory_order_acquire);
    if (known == 0) {
        // Threads that arrive here together compute the same value from the same input, so the
        // double store is harmless and no lock is needed. For the host the sum is 0x10000 +
        // 0x20000 + 0x200000.
        known = ComputeOsVersionFlags(ReadHostVersion());
        g_flags.store(known, std::memory_order_release);
    }
    if (flags)
        *flags = known;
    return known != 0 ? 1 : 0;
}
