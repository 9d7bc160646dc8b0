#pragma once

// The removal list: the lines from which the uninstaller removes what this
// installation put on the machine (the first section of Uninstall.DAT). Each
// entry is a path with a one-character prefix by kind: none for a file, "~"
// for a folder removed when empty, "!" for a registry value's full path.

#include "base/fr_core.h"

enum class RemovalKind { kFile = 0, kFolder = 1, kRegistryValue = 2 };

// Empties the list and sizes the set that keeps folders unique (start-up).
void ResetRemovalList(int folderBuckets);

// Drive roots (three characters or fewer) are ignored; a folder is recorded
// once per run, compared in upper-case UTF-16.
void RecordInstalledPath(const String& path, RemovalKind kind);

// The entries in recording order, without line ends.
const Vector<String>& RemovalEntries();
// The same as text: every entry followed by CR LF.
String RemovalListText();
