#pragma once

// The end of an installation: the log's last line and Install.LOG (32), then
// the restart decision, the empty-folder clean-up, the launches and the exit
// (33).

void FinishInstallation();
[[noreturn]] void ExitAfterInstallation();

// The shared, uninstall data and installation folders, each if this run
// created it and it is empty: at the end of every installation run, also one that a damaged package or a
// fatal error cut short after the folders were made. Paths not yet made
// absolute (before the folder step) are left alone.
void RemoveEmptyRunFolders();
