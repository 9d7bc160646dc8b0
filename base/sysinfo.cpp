/*
 * Turns a filled-in SystemVersion into one system bit or a readable name, using nothing but the
 * record it is given. A name grows from left to right in one String: the family name, chosen by
 * platform, then the product kind, the processor mark and the service pack. Edition words come
 * from two sources, the suite bits and the product kind table, and the helpers keep the two from
 * naming the same edition twice.
 */
#include "base/sysinfo.h"

#include "base/fr_core.h"

namespace {

// winnt.h VER_SUITE_* bits, spelled out so that this file builds on the host.
constexpr uint32_t kSuiteEnterprise = 0x2;
constexpr uint32_t kSuiteEmbedded = 0x40;
constexpr uint32_t kSuiteDatacenter = 0x80;
constexpr uint32_t kSuitePersonal = 0x200;
constexpr uint32_t kSuiteBlade = 0x400;
constexpr uint32_t kSuiteStorageServer = 0x2000;
constexpr uint32_t kSuiteComputeServer = 0x4000;

// Each text begins with a space, so it can be appended straight after the family name. A kind
// without an entry, such as 0 or 19, adds nothing.
struct ProductKindName {
    uint32_t kind;
    const char* text;
};

// GetProductInfo kinds that have a name of their own.
const ProductKindName kProductKinds[] = {
    {1, " Ultimate"}, {2, " Home Basic"}, {3, " Home Premium"}, {4, " Enterprise"},
    {5, " Home Basic N"}, {6, " Business"}, {7, " Server Standard"}, {8, " Datacenter"},
    {9, " Small Business Server"}, {10, " Enterprise"}, {11, " Starter"},
    {12, " Datacenter (core)"}, {13, " Server Standard (core)"}, {14, " Enterprise (core)"},
    {15, " Enterprise for Itanium"}, {16, " Business N"}, {17, " Web Server"},
    {18, " Cluster Server"}, {20, " Storage Server Express"}, {21, " Storage Server Standard"},
    {22, " Storage Server Workgroup"}, {23, " Storage Server Enterprise"},
    {24, " for Windows Essential Server Solutions"}, {25, " Small Business Server Premium"},
    {26, " Home Premium N"}, {27, " Enterprise N"}, {28, " Ultimate N"},
    {29, " Web Server (core)"}, {30, " Essential Business Server Management Server"},
    {31, " Essential Business Server Security Server"},
    {32, " Essential Business Server Messaging Server"}, {33, " Server Foundation"},
    {35, " for Windows Essential Server Solutions (without Hyper-V)"},
    {36, " Server Standard (without Hyper-V)"}, {37, " Server Datacenter (without Hyper-V)"},
    {38, " Server Enterprise (without Hyper-V)"},
    {39, " Server Datacenter (without Hyper-V) (core)"},
    {40, " Server Standard (without Hyper-V) (core)"},
    {41, " Server Enterprise (without Hyper-V) (core)"}, {42, " Hyper-V Server"},
    {43, " Storage Server Express (core)"}, {44, " Storage Server Standard (core)"},
    {45, " Storage Server Workgroup (core)"}, {46, " Storage Server Enterprise (core)"},
    {47, " Starter N"}, {48, " Professional"}, {49, " Professional N"},
    {56, " MultiPoint Server"}, {57, " MultiPoint Server (core)"},
    {63, " Small Business Server Premium (core)"}, {64, " Cluster Server (without Hyper-V)"},
};

bool Has(const SystemVersion& v, uint32_t suite) { return (v.suiteMask & suite) != 0; }

// Vista, 7 and the servers of that time name only the suites that the
// product kind does not already tell.
void AppendServer2008Suites(String& out, const SystemVersion& v) {
    // A nonzero kind is left to the table loop in SystemDisplayNameOf: kind 8 with the Datacenter
    // bit set must not give " Datacenter" twice.
    if (v.productKind != 0) return;
    if (Has(v, kSuiteDatacenter)) out.Append(" Datacenter");
    if (Has(v, kSuiteEnterprise)) out.Append(" Enterprise");
}

// The name part after "Windows "; edition details only when `details`.
void AppendNtName(String& out, const SystemVersion& v, bool details) {
    const bool ws = v.IsWorkstation();
    // Major and minor become one number, so 5.1 is 501 and 6.3 is 603. The minor counts only for 5
    // and 6: 10.0 gives 1000, and so would any other 10.x, while 4.0 gives 400, matches no case
    // and ends as "NT 4.0".
    switch (v.major * 100 + (v.major == 5 || v.major == 6 ? v.minor : 0)) {
        case 500:
            out.Append("2000");
            if (!details) return;
            if (ws) out.Append(" Professional");
            else if (Has(v, kSuiteEnterprise)) out.Append(" Advanced Server");
            else if (Has(v, kSuiteDatacenter)) out.Append(" Datacenter Server");
            else out.Append(" Server");
            return;
        case 501:
            out.Append("XP");
            if (!details) return;
            out.Append(Has(v, kSuitePersonal) ? " Home" : " Professional");
            if (Has(v, kSuiteEmbedded)) out.Append(" Embedded");
            if (v.mediaCenter) out.Append(" Media Center");
            if (v.starter) out.Append(" Starter");
            if (v.tabletPc) out.Append(" Tablet PC");
            return;
        case 502:
            // 64-bit XP reports 5.2 like Server 2003, and only the workstation type tells them
            // apart. The " x64" follows in SystemDisplayNameOf.
            if (ws && v.is64) {
                out.Append(details ? "XP Professional" : "XP");
                return;
            }
            out.Append(Has(v, kSuiteStorageServer) ? "Storage Server 2003" : "Server 2003");
            // R2 belongs to the family name, so it is added before the edition check and stays
            // under kNameNoEdition.
            if (v.serverR2) out.Append(" R2");
            if (!details) return;
            if (Has(v, kSuiteEnterprise)) out.Append(" Enterprise");
            if (Has(v, kSuiteDatacenter)) out.Append(" Datacenter");
            if (Has(v, kSuiteBlade)) out.Append(" Web");
            if (Has(v, kSuiteComputeServer)) out.Append(" Compute Cluster");
            return;
        case 600:
            out.Append(ws ? "Vista" : "Server 2008");
            if (!details) return;
            // The suite bit counts only without a product kind, since kinds such as 2 already say
            // Home.
            if (ws && v.productKind == 0 && Has(v, kSuitePersonal)) out.Append(" Home");
            if (!ws) AppendServer2008Suites(out, v);
            return;
        case 601:
            out.Append(ws ? "7" : "Server 2008 R2");
            if (details && !ws) AppendServer2008Suites(out, v);
            return;
        case 602: out.Append(ws ? "8" : "Server 2012"); return;
        case 603: out.Append(ws ? "8.1" : "Server 2012 R2"); return;
        case 604: out.Append("10 alpha"); return;
        case 1000: out.Append(ws ? "10" : "Server 2016"); return;
    }
    out.AppendFormat("NT %d.%d", v.major, v.minor);
}

void Append9xName(String& out, const SystemVersion& v) {
    if (v.major != 4) {
        out.AppendFormat("9x %d.%d", v.major, v.minor);
    } else if (v.minor < 10) {
        // The comparison needs the bare build number, which ReadSystemVersion gets by dropping the
        // high word.
        out.Append(v.build == 1111 ? "95 OSR2" : "95");
    } else if (v.minor < 90) {
        out.Append(v.build == 2222 ? "98 SE" : "98");
    } else {
        out.Append("ME");
    }
}

}  // namespace

// Gives exactly one bit, so a result can be tested against a mask of several systems. 0x1 stands
// for a version that fits no known system.
uint32_t SystemBitOf(const SystemVersion& v) {
    const bool ws = v.IsWorkstation();
    switch (v.platform) {
        case kPlatformWin32s: return 0x2;
        case kPlatformWin9x:
            if (v.major != 4) return 0x1;
            return v.minor < 10 ? 0x4 : v.minor < 90 ? 0x8 : 0x10;
        case kPlatformNT: break;
        default: return 0x1;
    }
    if (v.major <= 3) return 0x20;
    if (v.major == 4) return 0x40;
    if (v.major == 5) {
        if (v.minor == 0) return 0x80;
        // 64-bit XP (5.2, workstation) shares the bit of 5.1; a 5.2 server goes on to 0x200.
        if (v.minor == 1 || (v.minor == 2 && ws)) return 0x100;
        if (v.minor == 2) return 0x200;
        return 0x1;
    }
    if (v.major == 6) {
        switch (v.minor) {
            case 0: return ws ? 0x400 : 0x800;
            // Server 2008 R2 shares the bit of Server 2008, though the workstations of 6.0 and 6.1
            // have their own.
            case 1: return ws ? 0x1000 : 0x800;
            case 2:
            case 3: return ws ? 0x2000 : 0x4000;
            case 4: return 0x8000;
        }
        return 0x1;
    }
    if (v.major == 10 && v.minor == 0) return ws ? 0x8000 : 0x10000;
    return 0x1;
}

// A 6.1 server of kind 10 on x64 with an empty service pack text builds up as "Windows ", "Server
// 2008 R2", " Enterprise" and " x64".
String SystemDisplayNameOf(const SystemVersion& v, unsigned options) {
    const bool details = !(options & kNameNoEdition);
    String out("Windows ");
    if (v.platform == kPlatformWin32s) out.AppendFormat("%d.%d", v.major, v.minor);
    else if (v.platform == kPlatformWin9x) Append9xName(out, v);
    else AppendNtName(out, v, details);

    if (details && v.major > 5) {
        for (const ProductKindName& k : kProductKinds) {
            if (k.kind == v.productKind) {
                out.Append(k.text);
                break;
            }
        }
    }
    if (v.is64) out.Append(" x64");
    if (!(options & kNameNoServicePack) && v.servicePack[0]) {
        // The text may bring its own space: " A" is appended as it is, "Service Pack 1" gets one
        // in front.
        if (v.servicePack[0] != ' ') out.Append(" ");
        out.Append(v.servicePack);
    }
    out.TrimRight();
    return out;
}
