#pragma once

// The product's shortcuts: on the desktop (directly or in a desktop folder
// with its own icon), in the start menu, the startup folder and other
// folders, in the root of a removable target, and the taskbar pin. The
// requests come from the file records (collected while files install), the
// package's shortcut list and the uninstaller and log shortcuts added here.
// Every shortcut made is recorded for removal unless it is permanent.

#include "base/fr_core.h"

// Step 17: the uninstaller's requests (with the uninstaller only) and the
// Install.LOG request.
void AddUninstallerShortcutRequests();

// Step 18: every request in order, then the guarded root shortcut (also
// when there are no requests: a product may have only the root shortcut).
void CreateShortcuts();

// Step 19: the guarded taskbar pin (Windows 7 to 8.1 only).
void PinToTaskbar();

// Removal: every recorded taskbar pin is unpinned.
void UnpinTaskbarEntries(const Vector<String>& removals);

// A shortcut name or folder relative to its base folder: false when it
// could leave it (a drive, a leading "\" or a ".." part).
bool IsContainedName(const String& wide);

// True for the folders that receive shortcuts (desktop, programs, startup of
// either scope) and their parents up to the profile: removing a product's
// empty folder never takes one of them along (narrow path).
bool IsShortcutBaseFolder(const String& narrowFolder);
