#include "install/folder_steps.h"

#include <windows.h>

#include "install/install_flags.h"
#include "install/install_run.h"
#include "package/session.h"
#include "uninstall/install_log.h"
#include "wizard/install_dir.h"

namespace {

// Removable, CD-ROM and RAM drives; fixed and network drives are not.
bool IsRemovableDriveKind(int kind) {
    return kind == kDriveRemovable || kind == kDriveCdRom || kind == kDriveRamDisk;
}

void CreateLoggedFolder(const String& folder, const char* what) {
    if (CreateDirectoryTree(folder)) return;
    String error = SystemErrorTextA(GetLastError());
    AppendLogConcat("Failed to create ", what, " \"", folder.CStr(), "\": ", error.CStr(), "\r\n", nullptr);
}

String SharedBaseFolder() {
    switch (gSession.sharedFilesLocation) {
        case 1: return CommonAppDataFolderA();
        case 2: return CommonFilesFolderA(kView32);
        default: return CommonFilesFolderA(gSession.bitness == 1 ? kView64 : kView32);
    }
}

}  // namespace

void DecideInstallFolders() {
    CurrentInstallRun().removableTarget = IsRemovableDriveKind(DriveKind(gSession.InstallDirA));
    gSession.UninstallDirA = PathJoin(gSession.InstallDirA, gSession.uninstallSubdir);
    gSession.UninstallDirA.ToWide(gSession.UninstallDir);
}

void CreateUninstallDataFolder() {
    if (gSession.uninstallSubdir.IsEmpty()) return;
    CreateLoggedFolder(gSession.UninstallDirA, "uninstall data folder");
}

void DecideAndCreateSharedFolder() {
    if (gSession.ProductFlags & kUninstallSupport) {
        if (!gSession.removableSharedSubdir.IsEmpty() && CurrentInstallRun().removableTarget) {
            gSession.SharedDirA = PathJoin(gSession.InstallDirA, gSession.removableSharedSubdir);
        } else if (!PathIsAbsolute(gSession.SharedDirA)) {
            gSession.SharedDirA = PathJoin(SharedBaseFolder(), gSession.SharedDirA);
        }
        gSession.SharedDirA.ToWide(gSession.SharedDir);
    }
    if (gSession.SharedDirA.IsEmpty()) return;
    CreateLoggedFolder(gSession.SharedDirA, "shared folder");
    // Rights on SharedDir (ProductFlags 0x4000000000000000) come with the
    // directory-rights step.
}

void EnsureRequiredSpaceKnown() {
    if (gSession.requiredSpace < 0) gSession.requiredSpace = RequiredSpace(PathDriveLetter(gSession.InstallDirA, 'C'));
}

void DropUninstallOnRemovableTarget() {
    if ((gSession.ProductFlags & kNoUninstallOnRemovable) && CurrentInstallRun().removableTarget) {
        gSession.ProductFlags &= ~kUninstallSupport;
    }
}
