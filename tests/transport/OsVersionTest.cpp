/*
 * Pins how Windows version facts map to a word of bit flags, one part for the system version and
 * one for the product type. The first test fills a record by hand for each table row and passes it
 * to ComputeOsVersionFlags, so its results do not depend on the machine. The second asks
 * GetOsVersionFlags and expects one fixed answer, also when it is called again.
 */
#include "transport/OsVersion.h"

#include <gtest/gtest.h>

TEST(OsVersion, FlagTable)
{
    struct Case {
        const char* name;
        std::uint32_t platform, major, minor;
        int productType;
        const char* registry;
        bool serverR2;
        std::uint32_t flags;
    };
    // In the platform 2 rows the version bit is ORed with product bits: "7" gives 0x100 | 0x30000
    // = 0x30100. Product type 1 in the record gives 0x30000, but the registry text WINNT, which
    // counts when that type is 0, gives only 0x10000. A version with no bit of its own keeps its
    // product bits, as 6.4 shows.
    const Case cases[] = {
        {"Win32s", 0, 3, 10, 0, "", false, 0x01},
        {"95", 1, 4, 0, 0, "", false, 0x02},
        {"95 (major 3)", 1, 3, 95, 0, "", false, 0x02},
        {"98", 1, 4, 10, 0, "", false, 0x04},
        {"Me", 1, 4, 90, 0, "", false, 0x08},
        {"9x other minor", 1, 4, 3, 0, "", false, 0},
        {"NT 3.51 registry workstation", 2, 3, 51, 0, "WINNT", false, 0x10 | 0x10000},
        {"NT 4 registry server", 2, 4, 0, 0, "servernt", false, 0x10 | 0x40000},
        {"NT 4 registry other", 2, 4, 0, 0, "LANMANNT", false, 0x10},
        {"2000", 2, 5, 0, 1, "", false, 0x20 | 0x30000},
        {"XP", 2, 5, 1, 1, "", false, 0x40 | 0x30000},
        {"Server 2003", 2, 5, 2, 3, "", false, 0x400 | 0x40000},
        {"Server 2003 R2", 2, 5, 2, 3, "", true, 0x800 | 0x40000},
        {"Vista", 2, 6, 0, 1, "", false, 0x80 | 0x30000},
        {"Server 2008", 2, 6, 0, 3, "", false, 0x1000 | 0x40000},
        {"7", 2, 6, 1, 1, "", false, 0x100 | 0x30000},
        {"Server 2008 R2 domain controller", 2, 6, 1, 2, "", false, 0x2000 | 0x80000},
        {"8", 2, 6, 2, 1, "", false, 0x200 | 0x30000},
        {"Server 2012", 2, 6, 2, 3, "", false, 0x4000 | 0x40000},
        {"8.1", 2, 6, 3, 1, "", false, 0x8000 | 0x30000},
        {"Server 2012 R2", 2, 6, 3, 3, "", false, 0x100000 | 0x40000},
        {"10", 2, 10, 0, 1, "", false, 0x200000 | 0x30000},
        {"Server 2016", 2, 10, 0, 3, "", false, 0x400000 | 0x40000},
        {"10 without record, registry", 2, 10, 0, 0, "WinNT", false, 0x200000 | 0x10000},
        {"above 10", 2, 11, 0, 1, "", false, 0x10000000 | 0x30000},
        {"6.4 has no bit", 2, 6, 4, 1, "", false, 0x30000},
        {"10.1 has no bit", 2, 10, 1, 1, "", false, 0x30000},
        {"record product type wins over registry", 2, 6, 1, 3, "WINNT", false, 0x2000 | 0x40000},
    };
    for (const Case& c : cases) {
        OsVersionInfo info;
        info.platformId = c.platform;
        info.major = c.major;
        info.minor = c.minor;
        info.productType = c.productType;
        info.registryProductType = c.registry;
        info.serverR2 = c.serverR2;
        EXPECT_EQ(ComputeOsVersionFlags(info), c.flags) << c.name;
    }
}

TEST(OsVersion, ThisBuildReportsWindows10Workstation)
{
    std::uint32_t flags = 0;
    EXPECT_EQ(GetOsVersionFlags(&flags), 1);
    // 0x200000 | 0x30000, the same word as the "10" row of the table above.
    EXPECT_EQ(flags, 0x230000u);
    EXPECT_GE(flags, 0x10u); // callers treat flags below 0x10 as the old systems
    std::uint32_t again = 0;
    EXPECT_EQ(GetOsVersionFlags(&again), 1);
    EXPECT_EQ(again, flags);
    // A null output pointer is accepted and still reports success.
    EXPECT_EQ(GetOsVersionFlags(nullptr), 1);
}
