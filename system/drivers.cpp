/*
 * Copies the run's INF files into the system's driver store and, at uninstallation, takes them out
 * again. The two directions are linked by the inf list of the uninstall data: installing adds the
 * path the store reports, removal reads it back. Setupapi.dll is loaded at run time and stays
 * loaded until the last driver is done.
 */
#include "system/drivers.h"

#include <windows.h>
#include <setupapi.h>

#include "base/crash_guard.h"
#include "base/dll.h"
#include "base/error_text.h"
#include "base/file_ops.h"
#include "base/path.h"
#include "package/install_run.h"
#include "records/install_log.h"
#include "records/uninstall_data.h"
#include "system/component_status.h"

namespace {

typedef BOOL(WINAPI* CopyOemInfFn)(PCWSTR, PCWSTR, DWORD, DWORD, PWSTR, DWORD, PDWORD, PWSTR*);
typedef BOOL(WINAPI* UninstallOemInfFn)(PCWSTR, DWORD, PVOID);

constexpr DWORD kSourceMediaPath = SPOST_PATH;
// Removes the package even when a present device still uses it.
constexpr DWORD kForceDelete = 1;  // SUOI_FORCEDELETE

void InstallDriver(CopyOemInfFn copy, const String& path) {
    String pathW = path::NarrowToWide(path);
    ShowComponentStatus(pathW);
    AppendLogConcat("Installing driver \"", path.CStr(), "\"...", nullptr);
    wchar_t destination[MAX_PATH] = {};
    bool ok = false;
    DWORD error = 0;
    bool completed = CrashGuarded([&] {
        ok = copy((PCWSTR)pathW.WStr(), nullptr, kSourceMediaPath, 0, destination, MAX_PATH, nullptr, nullptr) != 0;
        // Read directly after the call, since the logging below could overwrite the thread's last
        // error.
        error = GetLastError();
    });
    if (!completed) {
        AppendLog("CRASHED!\r\n");
    } else if (!ok) {
        AppendLogFormat("FAILED!  Code %u: %s\r\n", unsigned(error), ErrorTextA(error).CStr());
    } else if (!destination[0]) {
        // The driver is installed, but with no stored path there is nothing to record, so the
        // removal step will not touch it.
        AppendLog("OK, but resulting filepath is unknown\r\n");
    } else {
        String finalPath = path::WideToNarrow(String(destination));
        AppendLogConcat("OK\r\nFinal driver location: ", finalPath.CStr(), "\r\n", nullptr);
        // The store's path is recorded, not the source path, because the store renames the file: a
        // source named my.inf may become oem12.inf.
        UninstallDataRecords().inf.Add(finalPath);
    }
}

}  // namespace

void InstallDrivers() {
    const Vector<String>& drivers = CurrentInstallRun().drivers;
    if (drivers.IsEmpty()) return;
    HMODULE setupapi = LoadSystemLibrary(L"setupapi.dll");
    if (!setupapi) {
        AppendLog("Cannot install INF files...unable to open Setupapi.dll\r\n");
        return;
    }
    auto copy = reinterpret_cast<CopyOemInfFn>(reinterpret_cast<void*>(GetProcAddress(setupapi, "SetupCopyOEMInfW")));
    if (!copy) {
        AppendLog("Cannot install INF files...unable to link to SetupCopyOEMInf()\r\n");
        FreeLibrary(setupapi);
        return;
    }
    AppendLog("\r\n");
    for (int i = 0; i < drivers.Count(); ++i) InstallDriver(copy, drivers[i]);
    FreeLibrary(setupapi);
}

void RemoveDriverPackagesStep() {
    const Vector<String>& lines = UninstallDataRecords().inf;
    if (lines.IsEmpty()) return;
    HMODULE setupapi = LoadSystemLibrary(L"setupapi.dll");
    if (!setupapi) return;
    auto uninstall = reinterpret_cast<UninstallOemInfFn>(
        reinterpret_cast<void*>(GetProcAddress(setupapi, "SetupUninstallOEMInfW")));
    // If the entry point is missing the loop body never runs, yet the library is still freed.
    for (int i = 0; uninstall && i < lines.Count(); ++i) {
        String pathW = path::NarrowToWide(lines[i]);
        file::ChangeAttributesW(pathW, 0, FILE_ATTRIBUTE_READONLY);
        // SetupUninstallOEMInfW takes a bare file name: "C:\Windows\INF\oem12.inf" is passed as
        // "oem12.inf".
        String nameW = path::NameW(pathW);
        // The result is ignored, so a package that fails or crashes does not keep the later ones
        // from being removed.
        CrashGuarded([&] { uninstall((PCWSTR)nameW.WStr(), kForceDelete, nullptr); });
    }
    FreeLibrary(setupapi);
}
