#pragma once

// The records of the registry-entry text, as the install and removal sides
// both read them.

#include "base/fr_core.h"

// The every-user pseudo-root; compared case-sensitively, as written.
extern const wchar_t kEveryUserRoot[];  // "\HKAU\"

struct RegistryEntryRecord {
    String line;           // the record as written, for the failure text
    Vector<String> fields; // trimmed, quotes removed; UTF-8 as stored
};
KH_STRUCT_NAME(RegistryEntryRecord)

// Every non-empty line of text, split into fields.
Vector<RegistryEntryRecord> ReadRegistryEntryRecords(const String& text);

// A UTF-8 key path in UTF-16; true (and the rest after the pseudo-root in
// subKey) when it names every user's hive.
bool EveryUserPath(const String& utf8Path, String& widePath, String& subKey);

// The view bits for the registry options: the 64-bit view for a 64-bit
// product.
unsigned ProductRegistryView();
