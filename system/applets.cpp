/*
 * Adds one control panel applet to the system-wide Cpls key as a value whose name is the label and
 * whose data is the file's path. The label is kept in two forms, wide for the registry and the
 * status line, UTF-8 for the log and the removal record.
 */
#include "system/applets.h"

#include <windows.h>

#include "base/error_text.h"
#include "base/path.h"
#include "base/registry.h"
#include "records/install_log.h"
#include "records/uninstall_data.h"
#include "system/component_status.h"

namespace {

constexpr wchar_t kCplsKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Control Panel\\Cpls";
constexpr char kCplsRecordKey[] = "\\HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Control Panel\\Cpls\\";

}  // namespace

void RegisterControlPanelApplet(const String& path, const String& givenLabel) {
    String pathW = path::NarrowToWide(path);
    String label = givenLabel, nameW;
    // The label is UTF-8 like every label of the package, and so is the
    // value name that the [Registry] line records.
    if (label.IsEmpty()) {
        nameW = path::NameW(pathW);
        nameW.ToNarrow(label, CP_UTF8);
    } else {
        label.ToWide(nameW, CP_UTF8);
    }
    String status;
    status.AssignW(L"Control Panel extension \"");
    status.Append(nameW);
    status.AppendW(L"\"");
    ShowComponentStatus(status);
    AppendLogConcat("Registering control panel applet \"", label.CStr(), "\"...", nullptr);

    RegistryKey key;
    bool ok = key.Open(HKEY_LOCAL_MACHINE, kCplsKey, kRegOpenOnly, kRegAccessWritePath) != kRegOpenFailed &&
              key.WriteString((const wchar_t*)nameW.WStr(), (const wchar_t*)pathW.WStr());
    if (!ok) {
        AppendLogConcat("FAILED!\r\n", ErrorTextA(GetLastError()).CStr(), "\r\n\r\n", nullptr);
        return;
    }
    AppendLog("OK\r\n");
    // Reached only after the value was written, so the removal data never lists an applet that
    // failed here. The key constant ends in a backslash: label "Sound" gives "...\Cpls\Sound".
    String record(kCplsRecordKey);
    record.Append(label);
    UninstallDataRecords().registry.Add(record);
}
