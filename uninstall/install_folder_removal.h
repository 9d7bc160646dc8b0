#pragma once

// Removal of the whole installation folder with its content (ProductFlags
// 0x400). Users do install into folders that hold their own files: the
// desktop, Documents, a drive's top folder. Such a folder, and any folder
// that contains one of the user's or the system's special folders, is never
// removed whole; the file-by-file removal has already taken what the
// installation put there.

#include "base/fr_core.h"

// Whether folder (UTF-16) may be removed with everything in it, given the
// special folders it must not be, nor contain (UTF-16, compared without
// trailing backslashes and ignoring case). Drive roots never may.
bool MayRemoveWholeFolder(const String& folder, const Vector<String>& specialFolders);

// The special folders of this system that are kept: desktop, documents,
// favourites, start menu, startup, application data, fonts and Temp, with
// their all-users forms, the profile, Program Files and Common Files of
// every view, and the system's own folders.
Vector<String> KeptSpecialFolders();

// Whether folder (narrow) is a drive root, a kept special folder or holds
// one: removing a chain of emptied folders stops there.
bool IsKeptFolderOrAbove(const String& folder);

// Step 17 of the uninstallation: the tree removal when the flag is set and
// the folder may go. Nothing is reported.
void RemoveInstallFolderTree();
