#pragma once

// The Windows version record, the tests and the system bit built on it, the
// display name ("Windows 7 Ultimate x64 Service Pack 1"), and the switch for
// the file-system redirection of 32-bit processes on 64-bit Windows.

#include <cstdint>

class String;

enum SystemPlatform { kPlatformWin32s = 0, kPlatformWin9x = 1, kPlatformNT = 2 };

struct SystemVersion {
    int major = 0;
    int minor = 0;
    int build = 0;
    int platform = kPlatformNT;
    char servicePack[128] = {};  // e.g. "Service Pack 1"
    int servicePackMajor = 0;
    int servicePackMinor = 0;
    uint32_t suiteMask = 0;     // VER_SUITE_*
    int productType = 1;        // 1 = workstation (VER_NT_WORKSTATION)
    uint32_t productKind = 0;   // GetProductInfo, Vista and later
    bool is64 = false;          // the native processor is x64 or IA-64
    // System metrics that only the display name uses.
    bool mediaCenter = false;
    bool starter = false;
    bool tabletPc = false;
    bool serverR2 = false;

    bool IsNT() const { return platform == kPlatformNT; }
    bool IsWorkstation() const { return productType == 1; }
    bool Is9x4() const { return platform == kPlatformWin9x && major == 4; }
    bool Is95Or98() const { return Is9x4() && (minor == 0 || minor == 10); }
    bool IsVistaOrLater() const { return IsNT() && major > 5; }
    bool Is7OrLater() const { return IsNT() && (major >= 7 || (major == 6 && minor >= 1)); }
    bool IsWindows7() const { return IsNT() && major == 6 && minor == 1 && IsWorkstation(); }
    bool IsServer2003OrLater() const {
        return IsNT() && (major > 5 || (major == 5 && (minor > 2 || (minor == 2 && !IsWorkstation()))));
    }
    bool Is10OrLater() const { return IsNT() && major > 9; }
};

// Display name options.
constexpr unsigned kNameNoServicePack = 0x1;
constexpr unsigned kNameNoEdition = 0x2;

// Pure functions of a record (portable, host-tested).
uint32_t SystemBitOf(const SystemVersion& v);
String SystemDisplayNameOf(const SystemVersion& v, unsigned options);

// The running system (Windows only): read once, kept for the process's life.
const SystemVersion& GetSystemVersion();
uint32_t SystemBit();
String SystemDisplayName(unsigned options);
bool Is64BitSystem();

// Redirection of System32 for this thread; false when the system has no
// such switch (32-bit Windows) or it fails. Pair every disable with a revert.
bool DisableFsRedirection(void** oldValue);
bool RevertFsRedirection(void* oldValue);

// Switches redirection off for a scope.
class FsRedirectionOff {
public:
    FsRedirectionOff() { active_ = DisableFsRedirection(&old_); }
    ~FsRedirectionOff() {
        if (active_) RevertFsRedirection(old_);
    }
    FsRedirectionOff(const FsRedirectionOff&) = delete;
    FsRedirectionOff& operator=(const FsRedirectionOff&) = delete;
    bool active() const { return active_; }

private:
    void* old_ = nullptr;
    bool active_ = false;
};
