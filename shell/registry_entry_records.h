#pragma once

// The keys that the registry-entry records name, as the install and removal
// sides both read them (the records themselves: package/text_records.h).

#include "base/fr_core.h"
#include "package/text_records.h"

// The every-user pseudo-root; compared case-sensitively, as written.
extern const wchar_t kEveryUserRoot[];  // "\HKAU\"

// A UTF-8 key path in UTF-16; true (and the rest after the pseudo-root in
// subKey) when it names every user's hive.
bool EveryUserPath(const String& utf8Path, String& widePath, String& subKey);

// The view bits for the registry options: the 64-bit view for a 64-bit
// product.
unsigned ProductRegistryView();
