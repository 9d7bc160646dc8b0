/*
 * Reads the version of the running system into one record and answers the system bit, the display
 * name and the 64-bit test from it. It also turns the file-system redirection of the calling
 * thread off and on. Functions that older systems lack are looked up at run time through
 * SystemFunction, and the pointer is tested before the call, so their absence leaves a default
 * value or gives false.
 */
#include <windows.h>

#include "base/dll.h"

#include "base/fr_core.h"
#include "base/sysinfo.h"

namespace {

SystemVersion ReadSystemVersion() {
    SystemVersion v;
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    // Systems that refuse the longer structure get a second call with the size of the short one;
    // the suite mask, product type and service pack numbers then stay 0.
    if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info))) {
        info = OSVERSIONINFOEXW{};
        info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
        GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info));
    }
    v.major = static_cast<int>(info.dwMajorVersion);
    v.minor = static_cast<int>(info.dwMinorVersion);
    // Windows 9x keeps its major and minor version in the high word.
    v.build = static_cast<int>(info.dwBuildNumber & 0xFFFF);
    v.platform = static_cast<int>(info.dwPlatformId);
    String servicePack;
    String(info.szCSDVersion).ToNarrow(servicePack, 0, "?");
    lstrcpynA(v.servicePack, servicePack.CStr(), sizeof(v.servicePack));
    v.servicePackMajor = info.wServicePackMajor;
    v.servicePackMinor = info.wServicePackMinor;
    v.suiteMask = info.wSuiteMask;
    // A type of 0, as after the short call, would otherwise make IsWorkstation false and yield
    // server names.
    v.productType = info.wProductType ? info.wProductType : VER_NT_WORKSTATION;

    if (v.major > 5) {
        typedef BOOL(WINAPI * ProductInfo)(DWORD, DWORD, DWORD, DWORD, DWORD*);
        auto get = SystemFunction<ProductInfo>(L"kernel32.dll", "GetProductInfo");
        DWORD kind = 0;
        if (get && get(v.major, v.minor, v.servicePackMajor, v.servicePackMinor, &kind))
            v.productKind = kind;
    }
    if (v.major > 4) {
        typedef void(WINAPI * NativeInfo)(SYSTEM_INFO*);
        // GetSystemInfo would show a 32-bit process the emulated x86 processor, not the real one.
        auto get = SystemFunction<NativeInfo>(L"kernel32.dll", "GetNativeSystemInfo");
        if (get) {
            SYSTEM_INFO si{};
            get(&si);
            v.is64 = si.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ||
                     si.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_IA64;
        }
    }
    v.mediaCenter = GetSystemMetrics(SM_MEDIACENTER) != 0;
    v.starter = GetSystemMetrics(SM_STARTER) != 0;
    v.tabletPc = GetSystemMetrics(SM_TABLETPC) != 0;
    v.serverR2 = GetSystemMetrics(SM_SERVERR2) != 0;
    return v;
}

typedef BOOL(WINAPI* RedirectionFn)(PVOID*);

RedirectionFn Kernel32Function(const char* name) {
    return SystemFunction<RedirectionFn>(L"kernel32.dll", name);
}

}  // namespace

const SystemVersion& GetSystemVersion() {
    static const SystemVersion version = ReadSystemVersion();
    return version;
}

uint32_t SystemBit() { return SystemBitOf(GetSystemVersion()); }

String SystemDisplayName(unsigned options) {
    return SystemDisplayNameOf(GetSystemVersion(), options);
}

bool Is64BitSystem() { return GetSystemVersion().is64; }

bool DisableFsRedirection(void** oldValue) {
    // Looked up once; a null result is kept as well, so later calls fail straight away.
    static RedirectionFn disable = Kernel32Function("Wow64DisableWow64FsRedirection");
    if (!disable) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return false;
    }
    return disable(oldValue) != 0;
}

bool RevertFsRedirection(void* oldValue) {
    typedef BOOL(WINAPI * Revert)(PVOID);
    // Revert takes the saved value itself, not its address, so RedirectionFn does not fit.
    static Revert revert = SystemFunction<Revert>(L"kernel32.dll", "Wow64RevertWow64FsRedirection");
    if (!revert) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return false;
    }
    return revert(oldValue) != 0;
}
