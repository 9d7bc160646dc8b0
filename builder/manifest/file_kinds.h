#pragma once
// The destination kinds of file records, by name.
#include <cstdint>

#include "builder/manifest/manifest_keys.h"

extern const EnumName kFileKindNames[];
inline bool IsValidFileKind(uint32_t kind) { return kind <= 1 || (kind >= 4 && kind <= 12); }
