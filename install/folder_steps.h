#pragma once

// The folder steps before any file is written: the removable-target flag and
// UninstallDir (2), the uninstall data folder (4), SharedDir (5), the
// required space (6) and uninstall support on removable targets (7).

void DecideInstallFolders();
void CreateUninstallDataFolder();
void DecideAndCreateSharedFolder();
void EnsureRequiredSpaceKnown();
void DropUninstallOnRemovableTarget();
