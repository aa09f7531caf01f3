// The operating-system version flags that callers test to choose between code paths of old and new systems.
//
// The flags are a pure function of the version that a system reports (platform id, major and minor version,
// product type, the server-R2 metric); GetOsVersionFlags works them out once and keeps them for the process.
// This build runs on Linux, whose source reports Windows 10 workstation (0x230000), so callers take the paths
// of current NT systems.
#pragma once

#include <cstdint>
#include <string>

// Bits of the flags.
enum OsVersionFlags : std::uint32_t {
    OS_WIN32S = 0x01,
    OS_WIN95 = 0x02,
    OS_WIN98 = 0x04,
    OS_WINME = 0x08,
    OS_NT4 = 0x10,
    OS_WIN2000 = 0x20,
    OS_WINXP = 0x40,
    OS_VISTA = 0x80,
    OS_WIN7 = 0x100,
    OS_WIN8 = 0x200,
    OS_SERVER2003 = 0x400,
    OS_SERVER2003R2 = 0x800,
    OS_SERVER2008 = 0x1000,
    OS_SERVER2008R2 = 0x2000,
    OS_SERVER2012 = 0x4000,
    OS_WIN81 = 0x8000,
    OS_WORKSTATION = 0x10000,
    OS_PRODUCT_FROM_RECORD = 0x20000, // set with OS_WORKSTATION when the version record gave the product type
    OS_SERVER = 0x40000,
    OS_DOMAIN_CONTROLLER = 0x80000,
    OS_SERVER2012R2 = 0x100000,
    OS_WIN10 = 0x200000,
    OS_SERVER2016 = 0x400000,
    OS_ABOVE_WIN10 = 0x10000000,
};

// What a system reports about its version.
struct OsVersionInfo {
    std::uint32_t platformId = 2; // 0 Win32s, 1 Windows 9x, 2 NT
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    int productType = 0;             // from the extended version record: 1 workstation, 2 domain controller,
                                     // 3 server; 0 when the record had none
    std::string registryProductType; // "WINNT", "SERVERNT", ... consulted when productType is 0
    bool serverR2 = false;           // the server-R2 system metric was not 0
};

// The flags of a reported version.
std::uint32_t ComputeOsVersionFlags(const OsVersionInfo& info);

// The product-type flags of the registry text ("WINNT" workstation, "SERVERNT" server; letter case ignored).
std::uint32_t ReadProductTypeFlags(const std::string& registryText);

// The version this build reports: Windows 10 (10.0, NT platform) workstation.
OsVersionInfo ReadHostVersion();

// Sets `*flags` to the process's flags (worked out on the first call): non-zero, or 0 with the flags 0 when no
// version could be read. `flags` may be null.
int GetOsVersionFlags(std::uint32_t* flags);
