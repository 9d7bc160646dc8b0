// Crashes on request inside the fault DLL with the installer's crash
// handler in place, for the crash reporter's end-to-end tests and the
// planted-DLL campaign (so it restricts the DLL search as the installer does).
//
//   crash_probe FAULT LAYOUT UNINSTALL_DIR ENDPOINT ADDRESS CLIPBOARD_FILE
//
// FAULT: "write" (a write to address 0x10 on the main thread), "divide"
// (an integer division by zero), "breakpoint", "overflow" (a stack overflow
// on a worker thread) or "quiet" (a write fault on a worker thread marked as
// handled quietly). ENDPOINT and ADDRESS
// are the crash settings ("-" for empty). After the handler has run, the
// clipboard's text goes to CLIPBOARD_FILE (UTF-8), so that the test sees
// what Copy Report put there.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <stdio.h>
#include <wchar.h>

#include "app/crash_handler.h"
#include "base/fr_core.h"
#include "base/dll.h"
#include "base/fr_thread.h"
#include "crash/crash_filter.h"
#include "package/session.h"
#include "package/session_values.h"
#include "records/install_log.h"

namespace {

const wchar_t* gClipboardFile = nullptr;
HMODULE gFaultDll = nullptr;

String Wide(const wchar_t* w) { return String(reinterpret_cast<const wchar16*>(w)); }

String Narrow(const wchar_t* w) {
    String narrow;
    Wide(w).ToNarrow(narrow);
    return narrow;
}

void DumpClipboard() {
    HANDLE file = CreateFileW(gClipboardFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    bool open = false;
    for (int attempt = 0; attempt < 20 && !(open = OpenClipboard(nullptr)); ++attempt) Sleep(50);
    if (open) {
        HANDLE data = GetClipboardData(CF_UNICODETEXT);
        const wchar_t* text = data ? static_cast<const wchar_t*>(GlobalLock(data)) : nullptr;
        if (text) {
            String utf8;
            Wide(text).ToNarrow(utf8, 65001);
            DWORD written = 0;
            WriteFile(file, utf8.CStr(), DWORD(utf8.Len()), &written, nullptr);
            GlobalUnlock(data);
        }
        CloseClipboard();
    }
    CloseHandle(file);
}

LONG ProbeHandler(const CrashRecord& record) {
    LONG verdict = InstallerCrashHandler(record);
    DumpClipboard();
    return verdict;
}

void SetCrashStrings(const wchar_t* endpoint, const wchar_t* address) {
    pkg::StringTable& strings = SessionInstaller().settings.strings;
    strings.Reset(1, pkg::kStringCrashHeader + 1);
    strings.SetLanguageName(0, Wide(L"English"));
    auto set = [&](int number, const wchar_t* text) {
        if (wcscmp(text, L"-") != 0) strings.SetText(number, 0, Wide(text));
    };
    set(43, L"Installation Complete");
    set(pkg::kStringCrashContact, L"the Probe Team");
    set(pkg::kStringCrashAddress, address);
    set(pkg::kStringCrashEndpoint, endpoint);
    set(pkg::kStringCrashHeader, L"X-Orvane-Internal: 2  \r\n");
}

template <typename Fn> Fn FaultFunction(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(gFaultDll, name)));
}

DWORD WINAPI QuietFault(void*) {
    MarkThreadHandledQuietly(GetCurrentThreadId());
    return DWORD(FaultFunction<int (*)()>("WriteSmallAddress")());
}

DWORD WINAPI Overflow(void*) {
    return DWORD(FaultFunction<int (*)(int)>("Recurse")(0));
}

HMODULE LoadFaultDll() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    wchar_t* slash = wcsrchr(path, L'\\');
    wcscpy(slash + 1, L"fault_dll.dll");
    return LoadLibraryW(path);
}

}  // namespace

int wmain() {
    RestrictDllSearch();
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc != 7) {
        fprintf(stderr, "usage: crash_probe write|overflow LAYOUT UNINSTALL_DIR ENDPOINT ADDRESS CLIPBOARD_FILE\n");
        return 2;
    }
    gClipboardFile = argv[6];
    InstallSession& s = Session();
    s.ProductNameA = "Crash Demo";
    SessionInstaller().settings.productVersion = "4.2";
    SessionInstaller().settings.progressLayout = uint32_t(_wtoi(argv[2]));
    SetCrashStrings(argv[4], argv[5]);
    SHCreateDirectoryExW(nullptr, argv[3], nullptr);
    SetUninstallDir(Narrow(argv[3]));
    OpenInstallLog();
    AppendLog("Probe step...OK\r\n");
    InstallCrashFilter(ProbeHandler);
    gFaultDll = LoadFaultDll();
    if (!gFaultDll) return 3;
    const wchar_t* fault = argv[1];
    if (!wcscmp(fault, L"overflow") || !wcscmp(fault, L"quiet")) {
        HANDLE thread = CreateThread(nullptr, 256 * 1024, !wcscmp(fault, L"quiet") ? QuietFault : Overflow, nullptr,
                                     0, nullptr);
        WaitForSingleObject(thread, INFINITE);
    } else if (!wcscmp(fault, L"divide")) {
        FaultFunction<int (*)(int)>("DivideByZero")(0);
    } else if (!wcscmp(fault, L"breakpoint")) {
        DebugBreak();
    } else {
        FaultFunction<int (*)()>("WriteSmallAddress")();
    }
    return 4;  // not reached: the fault ends the process
}
