/*
 * Checks how a SystemVersion record is turned into a Windows name and into a single mask bit,
 * along with its version predicates and the text for an elapsed time. The helpers build records by
 * hand, so the results do not depend on the system running the tests. Nt and NineX set platform
 * and version, and With adds edition, bitness, service pack and suites to a copy.
 */
#include "base/sysinfo.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/elapsed_time.h"
#include "base/fr_core.h"

namespace {

SystemVersion Nt(int major, int minor, bool workstation = true) {
    SystemVersion v;
    v.platform = kPlatformNT;
    v.major = major;
    v.minor = minor;
    // The product type separates systems with equal version numbers: 1 is a workstation, 3 a
    // server.
    v.productType = workstation ? 1 : 3;
    return v;
}

SystemVersion With(SystemVersion v, uint32_t kind, bool is64, const char* sp, uint32_t suites = 0,
                   int build = 0) {
    v.productKind = kind;
    v.is64 = is64;
    // sp must fit the servicePack array together with its terminator.
    strcpy(v.servicePack, sp);
    v.suiteMask = suites;
    if (build) v.build = build;
    return v;
}

SystemVersion NineX(int minor, int build) {
    SystemVersion v;
    v.platform = kPlatformWin9x;
    // Windows 95, 98 and ME share major 4; minor 0, 10 and 90 tells them apart.
    v.major = 4;
    v.minor = minor;
    v.build = build;
    return v;
}

TEST(SystemDisplayName, Versions) {
    // Where the product kind is 0, the edition can come from the suite mask, and bits add up: 0x82
    // gives both Datacenter and Enterprise on a 6.0 server. A service pack text that already
    // starts with a space gets no second one, and an unknown 6.9 falls back to its numbers.
    const struct {
        SystemVersion v;
        unsigned options;
        const char* name;
    } cases[] = {
        {With(Nt(6, 1), 1, true, "Service Pack 1"), 0, "Windows 7 Ultimate x64 Service Pack 1"},
        {With(Nt(6, 1), 1, true, "Service Pack 1"), kNameNoServicePack, "Windows 7 Ultimate x64"},
        {With(Nt(6, 1), 1, true, "Service Pack 1"), kNameNoEdition, "Windows 7 x64 Service Pack 1"},
        {With(Nt(10, 0), 48, true, ""), 0, "Windows 10 Professional x64"},
        {With(Nt(10, 0, false), 7, false, ""), 0, "Windows Server 2016 Server Standard"},
        {With(Nt(6, 0), 0, false, " SP2", 0x200), 0, "Windows Vista Home SP2"},
        {With(Nt(6, 0, false), 0, false, "", 0x82), 0, "Windows Server 2008 Datacenter Enterprise"},
        {With(Nt(6, 3), 0, false, ""), 0, "Windows 8.1"},
        {With(Nt(6, 4), 0, false, ""), 0, "Windows 10 alpha"},
        {With(Nt(6, 9), 0, false, ""), 0, "Windows NT 6.9"},
        {With(Nt(5, 1), 0, false, "Service Pack 3", 0x200), 0, "Windows XP Home Service Pack 3"},
        {With(Nt(5, 1), 0, false, "", 0x40), 0, "Windows XP Professional Embedded"},
        {With(Nt(5, 2), 0, true, ""), 0, "Windows XP Professional x64"},
        {With(Nt(5, 2, false), 0, false, "", 0x2002), 0, "Windows Storage Server 2003 Enterprise"},
        {With(Nt(5, 0, false), 0, false, "", 0x80), 0, "Windows 2000 Datacenter Server"},
        {With(Nt(5, 0), 0, false, ""), 0, "Windows 2000 Professional"},
        {With(Nt(4, 0), 0, false, "Service Pack 6"), 0, "Windows NT 4.0 Service Pack 6"},
        {NineX(0, 1111), 0, "Windows 95 OSR2"},
        {NineX(10, 2222), 0, "Windows 98 SE"},
        {NineX(90, 3000), 0, "Windows ME"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(SystemDisplayNameOf(c.v, c.options).CStr(), c.name);
}

TEST(SystemBit, Table) {
    SystemVersion win32s;
    win32s.platform = kPlatformWin32s;
    // Some versions share a bit: 5.1 and workstation 5.2 give 0x100, servers 6.0 and 6.1 give
    // 0x800. A version without a bit of its own, such as 11.0 or 5.3, gives 0x1.
    const struct {
        SystemVersion v;
        uint32_t bit;
    } cases[] = {
        {win32s, 0x2},           {NineX(0, 950), 0x4},       {NineX(10, 1998), 0x8},
        {NineX(90, 3000), 0x10}, {Nt(3, 51), 0x20},          {Nt(4, 0), 0x40},
        {Nt(5, 0), 0x80},        {Nt(5, 1), 0x100},          {Nt(5, 2), 0x100},
        {Nt(5, 2, false), 0x200}, {Nt(6, 0), 0x400},         {Nt(6, 0, false), 0x800},
        {Nt(6, 1, false), 0x800}, {Nt(6, 1), 0x1000},        {Nt(6, 2), 0x2000},
        {Nt(6, 3), 0x2000},      {Nt(6, 3, false), 0x4000},  {Nt(6, 4, false), 0x8000},
        {Nt(10, 0), 0x8000},     {Nt(10, 0, false), 0x10000}, {Nt(11, 0), 0x1},
        {Nt(5, 3), 0x1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemBitOf(c.v), c.bit) << c.v.platform << " " << c.v.major << "." << c.v.minor;
}

TEST(SystemVersion, Tests) {
    EXPECT_TRUE(Nt(6, 1).Is7OrLater());
    EXPECT_FALSE(Nt(6, 0).Is7OrLater());
    EXPECT_TRUE(Nt(6, 1).IsWindows7());
    // 6.1 is also the number of a server release, so the version alone does not decide.
    EXPECT_FALSE(Nt(6, 1, false).IsWindows7());
    EXPECT_TRUE(Nt(5, 2, false).IsServer2003OrLater());
    EXPECT_FALSE(Nt(5, 2).IsServer2003OrLater());
    EXPECT_TRUE(Nt(10, 0).Is10OrLater());
    EXPECT_FALSE(Nt(6, 3).Is10OrLater());
    EXPECT_TRUE(NineX(10, 0).Is95Or98());
    EXPECT_FALSE(NineX(90, 0).Is95Or98());
    EXPECT_TRUE(Nt(6, 0).IsVistaOrLater());
}

TEST(ElapsedTimeText, Ranges) {
    // Below 1000 the text is in milliseconds, below 100000 in seconds with one decimal, so 99999
    // rounds up to 100.0. From there on the two largest units are shown and the rest is cut, not
    // rounded: 3599999 stays at 59 minutes, 59 seconds.
    const struct {
        int64_t ms;
        const char* text;
    } cases[] = {
        {500, "500 milliseconds"},        {1, "1 millisecond"},
        {0, "0 milliseconds"},            {1000, "1.0 seconds"},
        {99999, "100.0 seconds"},         {100000, "1 minute, 40 seconds"},
        {3599999, "59 minutes, 59 seconds"}, {3600000, "1 hour, 0 minutes"},
        {7260000, "2 hours, 1 minutes"},  {90000000, "1 day, 1 hours"},
        {259200000, "3 days, 0 hours"},
    };
    for (const auto& c : cases) EXPECT_STREQ(ElapsedTimeText(c.ms).CStr(), c.text) << c.ms;
}

}  // namespace
