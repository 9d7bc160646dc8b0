#pragma once

// Self-removal: a running program cannot delete its own file, so after a
// successful uninstallation a hidden batch waits for the uninstaller's
// process to end, deletes the program, removes the uninstall folders and the
// installation folder when they are empty, and finally deletes itself.

#include "base/fr_core.h"

// The script (UTF-16): the delete loop for the uninstaller, a three-second pause,
// "rd" for installDir joined with each level of uninstallSubdir (deepest
// first, at most 50 lines) and for installDir, then the deletion of the
// batch and of its private folder. Every path is quoted so that it arrives
// verbatim, whatever characters the user's folder names hold.
String BuildSelfRemovalScript(const String& uninstallerPathW, const String& installDirW,
                              const String& uninstallSubdirW, const String& batchPathW,
                              const String& batchFolderW);

// The program file the batch deletes: the registered uninstaller (the
// program of the uninstall command the key held), else the running program,
// and either only when it lies in the uninstall folder. An installer started
// with /u: from wherever the user keeps it is not the uninstaller and stays;
// empty when neither qualifies.
String SelfRemovalTarget(const String& registeredW, const String& ownPathW, const String& uninstallDirW);

// Writes delunins.bat into a new private folder in the user's Temp folder
// and starts it hidden, without waiting; registeredW as for
// SelfRemovalTarget. Reports nothing: when there is no uninstaller to delete
// or the batch cannot be written or started, the uninstaller and the folders
// remain.
void StartSelfRemoval(const String& registeredW);
