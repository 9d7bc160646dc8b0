#pragma once

// A new folder of our own in the user's Temp folder, for scripts that we run
// before the installation folder exists. Other processes of the user can
// write into Temp; a script written there by an elevated installer could be
// swapped between our write and cmd.exe's read and would then run elevated.
// So the folder gets a unique name that we create ourselves (failing if it
// exists), and when the process is elevated an access list that admits only
// the administrators and the system, which protects the files inside too.

#include "base/fr_core.h"

// Creates the folder; folder receives its UTF-16 path. False when no folder
// could be made (folder is then empty).
bool CreatePrivateTempFolder(String& folder);

// Deletes the files inside and the folder itself.
void RemovePrivateTempFolder(const String& folder);

// Whether this process runs with administrator rights in force (an elevated
// token on Vista and later; membership of Administrators before).
bool ProcessIsElevated();
