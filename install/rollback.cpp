#include "install/rollback.h"

#include <windows.h>

#include "base/process.h"
#include "base/registry.h"
#include "install/uninstaller_registration.h"
#include "package/rollback_routine.h"
#include "package/product_flags.h"
#include "package/session_values.h"
#include "records/uninstall_data.h"
#include "records/uninstall_key.h"
#include "records/uninstall_log.h"
#include "ui/progress_window.h"

namespace {

bool gEarlierInstallation = false;

String UninstallKeyPathW() {
    String name, path((const wchar16*)kUninstallKeyRoot);
    UninstallKeyName().ToWide(name);
    path.AppendW(WSTR("\\"));
    path.AppendW(name.WStr());
    return path;
}

bool RegisterWhatWasDone() {
    RegisterUninstaller();
    return WriteUninstallData();
}

// A product left registered after all keeps the options its package gave.
void RestoreRegisteredFlags(uint64_t flags) {
    RegistryKey key;
    if (!key.Open(HKEY_LOCAL_MACHINE, (const wchar_t*)UninstallKeyPathW().WStr(), kRegOpenOnly)) return;
    String value;
    value.AppendInt(int64_t(flags));  // the key's own form: signed decimal
    key.WriteString("ProductFlags", value.CStr());
}

void RollBackRun() {
    if (!HasProductFlag(pkg::kFlagUninstaller)) return;
    DestroyProgressWindow();  // the uninstaller shows its own; and no second cancel
    uint64_t flags = ProductFlags();
    // Taking back a stopped run must not restart the computer.
    ProductFlags() &= ~pkg::kFlagRestartAfterUninstall;
    bool registered = RegisterWhatWasDone();
    ProductFlags() = flags;
    if (!registered || gEarlierInstallation) {
        RestoreRegisteredFlags(flags);
        return;
    }
    RegistryKey key;
    if (!key.Open(HKEY_LOCAL_MACHINE, (const wchar_t*)UninstallKeyPathW().WStr(), kRegOpenOnly)) return;
    String command = key.ReadString(L"QuietUninstallString");
    key.CloseAll();
    // Its windows and broadcasts need ours to answer while it works.
    if (command.IsEmpty()) return;
    uint32_t exitCode = RunProgram((const wchar_t*)command.WStr(), kRunWait | kRunPumpMessages);
    // Nobody asked for that uninstallation: its log stays only to say what is left.
    if (exitCode == 0) DeleteUninstallLog(UninstallKeyName());
    RestoreRegisteredFlags(flags);
}

}  // namespace

void ArmRollback() {
    gEarlierInstallation = RegistryKey::KeyExists(HKEY_LOCAL_MACHINE, (const wchar_t*)UninstallKeyPathW().WStr());
    SetRollbackRoutine(RollBackRun);
}
