#include "install/sequence.h"

#include "install/finish_steps.h"
#include "install/folder_steps.h"
#include "install/file_steps.h"
#include "install/copy_steps.h"

#include "package/product_flags.h"
#include "install/restore_point_steps.h"
#include "package/install_run.h"
#include "package/session_values.h"
#include "install/uninstaller_registration.h"
#include "actions/deletion.h"
#include "net/notification.h"
#include "records/install_log.h"
#include "actions/package_batches.h"
#include "records/uninstall_data.h"
#include "ui/progress_window.h"

// One pass, no way back: a failing step reports and the next one runs. Only
// package damage ends the run early. Steps whose work belongs to other
// subsystems are marked where they run.
void RunInstallSequence() {
    StartRestorePointStep();              // 1
    SetProgressPercent(1);
    DecideInstallFolders();              // 2
    // 3: directory rights on InstallDir (component registration).
    CreateUninstallDataFolder();         // 4
    DecideAndCreateSharedFolder();       // 5
    EnsureRequiredSpaceKnown();          // 6
    DropUninstallOnRemovableTarget();    // 7
    RunPreInstallationBatches();         // 8: pre-installation, upgrade, reinstallation
    SetProgressStatus(8);
    SetProgressPercent(2);
    AcquirePackageData();                // 9
    RunConditionalDeletions(DeletionMode::kInstall);  // 10
    SetProgressPercent(27);
    InstallPackageFiles();               // 11
    NotifyFontChange();                  // 12
    // 13: pending restart operations must not undo the files just written.
    CleanPendingOperations(CurrentInstallRun().installedFiles, true);
    SetProgressPercent(92);
    // 14: shared-file reference counts (component registration).
    SetProgressPercent(93);
    // 15: COM and type-library registration; 16: drivers (guarded each).
    WaitMinimumStepTime();
    SetProgressStatus(26);
    SetProgressPercent(95);
    if (HasProductFlag(pkg::kFlagUninstaller)) WriteUninstallerIconFile();  // 17
    // 17: shortcut requests of the uninstaller (shortcuts).
    // 18: shortcuts; 19: taskbar pin (shortcuts).
    SetProgressPercent(97);
    SetProgressStatus(32);
    CopyBackgroundBitmap();              // 20
    CopyReadmesAndLicences();            // 21
    SetProgressPercent(98);
    // 22: registry entries; 23: file associations; 24: firewall exceptions;
    // 25: search path (their own steps).
    SetProgressPercent(99);
    RegisterUninstaller();               // 26
    CreateRestartMarker();               // 27
    WaitMinimumStepTime();               // 28
    SetProgressStatus(36);
    SetProgressPercent(100);
    if (HasProductFlag(pkg::kFlagUninstaller) && !WriteUninstallData()) AppendFailure(UninstallDataPath());  // 28
    RunPostInstallationBatch();          // 29
    StartInstallNotification();          // 30; the desktop refresh follows it
    RefreshDesktop();
    CommitRestorePointStep();             // 31
    WaitMinimumStepTime();
    DestroyProgressWindow();
    FinishInstallation();                // 32
    ExitAfterInstallation();             // 33
}
