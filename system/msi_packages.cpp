/*
 * Runs Windows Installer packages through msi.dll, whose functions are looked up at run time.
 * InstallMsiPackage and RemoveMsiPackagesStep both go through RunMsiInstall and differ in the
 * property string: removal is an install call with REMOVE=ALL. A successful install can leave a
 * line with the quoted path and the UI level in the uninstall records, from which the removal
 * repeats the call.
 */
#include "system/msi_packages.h"

#include <windows.h>
#include <msi.h>

#include "base/crash_guard.h"
#include "base/dll.h"
#include "base/error_text.h"
#include "base/path.h"
#include "package/session_values.h"
#include "records/install_log.h"
#include "records/uninstall_data.h"
#include "system/component_status.h"

namespace {

typedef INSTALLUILEVEL(WINAPI* SetInternalUiFn)(INSTALLUILEVEL, HWND*);
typedef UINT(WINAPI* InstallProductFn)(LPCWSTR, LPCWSTR);

constexpr uint32_t kMsiCrashed = ERROR_INSTALL_SERVICE_FAILURE;  // 1064

}  // namespace

uint32_t RunMsiInstall(const String& pathW, int uiLevel, const wchar_t* properties) {
    // Loaded on the first call and kept; a failed load is remembered as well, so later calls
    // return at once.
    static HMODULE msi = LoadSystemLibrary(L"msi.dll");
    if (!msi) return ERROR_CALL_NOT_IMPLEMENTED;
    auto install = reinterpret_cast<InstallProductFn>(reinterpret_cast<void*>(GetProcAddress(msi, "MsiInstallProductW")));
    if (!install) return ERROR_CALL_NOT_IMPLEMENTED;
    auto setUi = reinterpret_cast<SetInternalUiFn>(reinterpret_cast<void*>(GetProcAddress(msi, "MsiSetInternalUI")));
    // Set beforehand, so that it stands when a crash keeps the call from assigning a result.
    uint32_t result = kMsiCrashed;
    CrashGuarded([&] {
        // Optional, unlike the install function: without it the package runs at the installer's
        // current UI level.
        if (setUi) {
            HWND owner = (HWND)(ProgressWindow() ? ProgressWindow() : BackgroundWindow());
            setUi(INSTALLUILEVEL(uiLevel), &owner);
        }
        result = install((LPCWSTR)pathW.WStr(), properties);
    });
    return result;
}

void InstallMsiPackage(const String& path, int uiLevel, bool removeAtUninstall) {
    String pathW = path::NarrowToWide(path);
    ShowComponentStatus(pathW);
    String line;
    line.AppendList("Installing MSI package \"", path.CStr(), "\"...", nullptr);
    // REBOOT=R keeps Windows Installer from restarting the machine in the middle of the
    // installation.
    uint32_t result = RunMsiInstall(pathW, uiLevel, L"REBOOT=R");
    if (result == 0) {
        line.Append("OK\r\n");
        if (removeAtUninstall) {
            String record;
            record.AppendFormat("\"%s\",%d", path.CStr(), uiLevel);
            UninstallDataRecords().msi.Add(record);
        }
    } else {
        line.AppendFormat("FAILED code %u: %s\r\n", unsigned(result), ErrorTextA(result).CStr());
        FailureSummary().Append(line);
    }
    AppendLog(line);
}

void RemoveMsiPackagesStep() {
    Vector<String>& kept = UninstallDataRecords().msi;
    Vector<String> lines = kept;
    kept.Clear();
    for (int i = 0; i < lines.Count(); ++i) {
        Vector<String> pieces;
        // Such a line is dropped for good: the record list is already empty, and only failed
        // removals are put back.
        if (lines[i].Split(pieces, ",", kSplitQuotes | kSplitTrim) != 2) continue;
        String path = pieces[0];
        path.Trim();
        path.RemoveEnclosing('"', '"');
        path.Trim();
        int pos = 0;
        int level = pieces[1].ParseInt(pos);
        uint32_t result = RunMsiInstall(path::NarrowToWide(path), level, L"REBOOT=R REMOVE=ALL");
        if (result == 0) continue;
        FailureSummary().AppendFormat("Failed to uninstall %s, code %u: %s\r\n", path::Name(path).CStr(),
                                      unsigned(result), ErrorTextA(result).CStr());
        kept.Add(lines[i]);
    }
}
