#pragma once

// Uninstall.DAT on disk: the installation writes it once from the session and
// the lists its steps filled; the uninstaller reads it back into the session
// (strings, closing rules, deletions) and into the records its steps use, and
// rewrites it after removing files so that it lists only what is left.

#include "base/fr_core.h"
#include "records/uninstall_data_text.h"

// The records of the file: at installation the sections the install steps
// append to (associations, firewall, INF, MSI, registry lines); in uninstall
// mode everything ReadUninstallData found, removal entries included. The
// removal list written is always the session's (records/removal_list.h).
UninstallDataContent& UninstallDataRecords();

// Builds the whole file and writes it to UninstallDataPath(). At
// installation the strings come from the current language (placeholders
// replaced) and the closing rules, registry-entry text and deletions from the
// package; in uninstall mode they are those read. True when written.
bool WriteUninstallData();

// Reads and parses the file at path (narrow path) into UninstallDataRecords()
// and the session: the strings become language 0 of the string table (999 the
// header text), the closing rules and deletions the session's lists, the
// registry-entry text the session's. 0 or the file error code of the read.
int ReadUninstallData(const String& path);

// Reads and parses the file at path (narrow path) into content, touching
// nothing else. 0 or the file error code of the read.
int LoadUninstallDataFile(const String& path, UninstallDataContent& content);

// The content of a write, without touching the disk (tests). An installation
// over an earlier one of this product adds that one's records when it writes.
UninstallDataContent UninstallDataToWrite();
