#include "install/folder_steps.h"

#include <windows.h>

#include "base/drive.h"
#include "base/error_text.h"
#include "base/file_ops.h"
#include "base/folders.h"
#include "base/path.h"

#include "package/product_flags.h"
#include "package/install_run.h"
#include "package/session_values.h"
#include "records/created_folders.h"
#include "records/install_log.h"
#include "files/required_space.h"
#include "system/directory_rights.h"

namespace {

constexpr int kSharedInAllUsersAppData = 1;
constexpr int kSharedInCommonFiles32 = 2;
constexpr uint32_t kBitness64 = 1;

// Removable, CD-ROM and RAM drives; fixed and network drives are not.
bool IsRemovableTarget(const String& installDir) {
    return (drive::Kind(installDir) & (kDriveRemovable | kDriveCd | kDriveRam)) != 0;
}

void CreateLoggedFolder(const String& folder, const char* what) {
    if (CreateFolderNoting(folder)) return;
    String error = ErrorTextA(GetLastError());
    AppendLogConcat("Failed to create ", what, " \"", folder.CStr(), "\": ", error.CStr(), "\r\n", nullptr);
}

// Location 2 gives the 32-bit Common Files even to a 64-bit product; with the default location,
// bitness 1 gives the 64-bit one.
String SharedBaseFolder() {
    switch (Settings().sharedLocation) {
        case kSharedInAllUsersAppData: return FolderPathA(SpecialFolder::CommonAppData);
        case kSharedInCommonFiles32: return FolderPathA(SpecialFolder::CommonFiles, kFolderView32);
        default:
            return FolderPathA(SpecialFolder::CommonFiles,
                               Settings().bitness == kBitness64 ? kFolderView64 : kFolderView32);
    }
}

}  // namespace

void DecideInstallFolders() {
    CurrentInstallRun().removableTarget = IsRemovableTarget(InstallDirA());
    SetUninstallDir(path::Join(InstallDirA(), Settings().uninstallSubfolder));
}

void CreateUninstallDataFolder() {
    if (Settings().uninstallSubfolder.IsEmpty()) return;
    CreateLoggedFolder(UninstallDirA(), "uninstall data folder");
}

void DecideAndCreateSharedFolder() {
    if (HasProductFlag(pkg::kFlagUninstaller) && !Settings().removableSharedFolder.IsEmpty() &&
        CurrentInstallRun().removableTarget) {
        SetSharedDir(path::Join(InstallDirA(), Settings().removableSharedFolder));
    } else if (!SharedDirA().IsEmpty() && !path::IsAbsolute(SharedDirA())) {
        // Also without uninstall support: a bare folder name would otherwise
        // be created, and filled, in whatever the current folder is.
        SetSharedDir(path::Join(SharedBaseFolder(), SharedDirA()));
    }
    if (SharedDirA().IsEmpty()) return;
    CreateLoggedFolder(SharedDirA(), "shared folder");
    if (HasProductFlag(pkg::kFlagUninstaller)) RecordCreatedChain(SharedDirA(), String());
    if (HasProductFlag(pkg::kFlagGrantSharedDirRights) && HasProductFlag(pkg::kFlagGrantDirectoryRights)) {
        GrantDirectoryRights(SharedDirA());
    }
}

void EnsureRequiredSpaceKnown() {
    // A negative value means not yet computed; 0 is a valid result and is kept.
    if (RequiredSpaceBytes() < 0) RequiredSpaceBytes() = RequiredSpace(InstallDirA());
}

void DropUninstallOnRemovableTarget() {
    if (HasProductFlag(pkg::kFlagNoUninstallOnRemovable) && CurrentInstallRun().removableTarget) {
        // This changes the session's own option word, so later tests of the uninstall bit see it
        // cleared.
        ProductFlags() &= ~pkg::kFlagUninstaller;
    }
}
