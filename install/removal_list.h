#pragma once

// The removal list: the lines from which the uninstaller removes what this
// installation put on the machine (stored as the first section of
// Uninstall.DAT). Each line is a path with a one-character prefix by kind.

#include "base/fr_core.h"

enum class RemovalKind { kFile = 0, kFolder = 1, kRegistryValue = 2 };

// Empties the list and sizes the set that keeps folders unique (start-up).
void ResetRemovalList(int folderBuckets);

// Appends "path\r\n" ("~path" for a folder, "!path" for a registry value).
// Drive roots (three characters or fewer) are ignored; a folder is recorded
// once per run, compared in upper-case UTF-16.
void RecordInstalledPath(const String& path, RemovalKind kind);

const String& RemovalListText();
