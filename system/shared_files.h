#pragma once

// Reference counts of shared files in the system's SharedDLLs key. Each
// installation that ships a shared file adds one to its count; each
// uninstallation takes one away, and only the last one unregisters the COM
// server or type library and deletes the file.

#include "base/fr_core.h"

class RegistryKey;

// Shared-file list entry: path with its marker, split. marker is the marker
// character, or 0 for a plain shared file.
String SharedEntryPath(const String& entry, char* marker);

// Install side (uninstall support only): counts every entry of the run's
// shared-file list once, and builds the run's SharedFiles text that the
// uninstall key keeps.
void IncrementSharedCounts();

// Uninstall side: the "SharedFiles" value of the uninstall key, counted down;
// a file no longer used is unregistered and deleted unless it is permanent.
// The value is deleted afterwards.
void RemoveSharedFilesStep(RegistryKey& uninstallKey);
