#pragma once

// The product's own registry key and the package's registry entries: written
// by the installation, removed again by the uninstallation. The entries are
// one text of comma-separated records, one per line, kept unchanged in
// Uninstall.DAT so that the uninstaller reads the very records that wrote:
//   key                                   a key to create
//   key,name,type,data,skip,remove        a value; skip "1": only for the
//                                         uninstaller; remove "1": deleted then
// Key paths are "\HKLM\...", "\HKCU\..." and the other rooted short forms, or
// "\HKAU\..." for the current-user hive of every user profile.

#include "base/fr_core.h"

class RegistryKey;

// The bytes a value record's data text becomes, and its registry type.
// 1 REG_SZ (folder variables expanded), 2 REG_EXPAND_SZ (kept as written),
// 3 REG_BINARY (hex pairs; other text as its characters), 4 REG_DWORD,
// 7 REG_MULTI_SZ (items separated by "\0", expanded like 1), 11 REG_QWORD;
// any other number: that type with no data. Texts are code page 1252.
void RegistryValueData(int type, const String& text, String& bytes);

// Install step: the product key under every user's hive and HKLM, then every
// record. Failures go to the FailureSummary; every-user writes never report.
void WriteRegistryEntries();

// Removal steps. key is the product's open uninstall key ("ProductRegistry"
// is read from it and deleted).
void RemoveProductRegistryKeys(RegistryKey& key);
void RemoveRegistryEntries();
