#include "install/sequence.h"

#include "install/finish_steps.h"
#include "install/folder_steps.h"
#include "install/file_steps.h"
#include "install/copy_steps.h"

#include "package/product_flags.h"
#include "install/restore_point_steps.h"
#include "install/rollback.h"
#include "package/install_run.h"
#include "package/session_values.h"
#include "install/uninstaller_registration.h"
#include "actions/deletion.h"
#include "net/notification.h"
#include "records/install_log.h"
#include "actions/package_batches.h"
#include "records/uninstall_data.h"
#include "system/component_registration.h"
#include "system/directory_rights.h"
#include "system/drivers.h"
#include "system/firewall_exceptions.h"
#include "system/search_path.h"
#include "system/shared_files.h"
#include "ui/progress_window.h"
#include "shell/associations.h"
#include "shell/registry_entries.h"
#include "shell/shortcuts.h"

namespace {

// Shortcuts, registry entries and associations each have a package bit that
// keeps them off a removable target.
bool ShellStepRuns(uint32_t skipOnRemovableBit) {
    return !(ProductFlags2() & skipOnRemovableBit) || !CurrentInstallRun().removableTarget;
}

}  // namespace

// One pass, no way back: a failing step reports and the next one runs. Only
// package damage ends the run early. Steps whose work belongs to other
// subsystems are marked where they run.
void RunInstallSequence() {
    StartRestorePointStep();              // 1
    SetProgressPercent(1);
    DecideInstallFolders();              // 2
    if (HasProductFlag(pkg::kFlagGrantDirectoryRights)) GrantDirectoryRights(InstallDirA());  // 3
    CreateUninstallDataFolder();         // 4
    DecideAndCreateSharedFolder();       // 5
    EnsureRequiredSpaceKnown();          // 6
    DropUninstallOnRemovableTarget();    // 7
    RunPreInstallationBatches();         // 8: pre-installation, upgrade, reinstallation
    SetProgressStatus(8);
    SetProgressPercent(2);
    AcquirePackageData();                // 9
    ArmRollback();  // from here on the run writes the product
    RunConditionalDeletions(DeletionMode::kInstall);  // 10
    SetProgressPercent(27);
    InstallPackageFiles();               // 11
    NotifyFontChange();                  // 12
    // 13: pending restart operations must not undo the files just written.
    CleanPendingOperations(CurrentInstallRun().installedFiles, true);
    SetProgressPercent(92);
    IncrementSharedCounts();             // 14
    SetProgressPercent(93);
    RegisterComServers();                // 15: servers first, their type libraries after
    RegisterTypeLibraries();
    InstallDrivers();                    // 16
    WaitMinimumStepTime();
    SetProgressStatus(26);
    SetProgressPercent(95);
    if (HasProductFlag(pkg::kFlagUninstaller)) WriteUninstallerIconFile();  // 17
    AddUninstallerShortcutRequests();    // 17
    if (ShellStepRuns(pkg::kFlags2NoShortcutsOnRemovable)) CreateShortcuts();  // 18
    PinToTaskbar();                      // 19
    SetProgressPercent(97);
    SetProgressStatus(32);
    CopyBackgroundBitmap();              // 20
    CopyReadmesAndLicences();            // 21
    SetProgressPercent(98);
    if (ShellStepRuns(pkg::kFlags2NoRegistryOnRemovable)) WriteRegistryEntries();          // 22
    if (ShellStepRuns(pkg::kFlags2NoAssociationsOnRemovable)) InstallAssociations();       // 23
    AddFirewallExceptions();             // 24
    if (HasProductFlag(pkg::kFlagAddToSearchPath)) AddToSearchPath(false);  // 25
    SetProgressPercent(99);
    RegisterUninstaller();               // 26
    CreateRestartMarker();               // 27
    WaitMinimumStepTime();               // 28
    SetProgressStatus(36);
    SetProgressPercent(100);
    if (HasProductFlag(pkg::kFlagUninstaller) && !WriteUninstallData()) AppendFailure(UninstallDataPath());  // 28
    RunPostInstallationBatch();          // 29
    // 30: the notification, let through the firewall first; the desktop refresh follows it.
    if (!InstallNotificationAddress().IsEmpty()) AllowInstallerThroughFirewall();
    StartInstallNotification();
    RefreshDesktop();
    CommitRestorePointStep();             // 31
    WaitMinimumStepTime();
    DestroyProgressWindow();
    FinishInstallation();                // 32
    ExitAfterInstallation();             // 33
}
