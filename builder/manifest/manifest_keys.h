#pragma once
// The table of manifest keys that map onto one settings field each. Lists,
// flags, strings and files have their own sections (manifest.cpp).
#include <cstdint>

#include "builder/core/settings.h"

enum class KeyKind {
  kText,      // 8-bit display text, code page 1252
  kPath,      // 8-bit name or path: ASCII, else "|" + UTF-8
  kUtf8,      // 8-bit text the runtime reads as UTF-8
  kWide,      // UTF-16 text
  kVersion8,  // a version text stored with a one-byte length
  kInt,       // integer of `width` bytes within [min, max]
  kFloat,
  kBool,      // one byte, 0 or 1
  kColour,    // 0x00BBGGRR, or "#RRGGBB"
  kEnum,      // one of `names` (or its number), `width` bytes
  kDate,      // TOML date-time (UTC) or "none"
  kFile,      // bytes of a file
  kBitmap,    // a .bmp file, stored without its 14-byte file header
  kFileList,  // array of files
};

struct EnumName {
  const char* name;
  int64_t value;
};

struct ManifestKey {
  const char* key;  // "section.name"
  const char* row;  // the row of the format's field table it fills
  int field;        // settings field number, for the reference
  KeyKind kind;
  void* (*ref)(PackageSettings&);
  int width;
  int64_t min, max;
  const EnumName* names;  // kEnum: ends with a null name
  const char* defaultText;
  const char* meaning;
};

extern const ManifestKey kManifestKeys[];
extern const int kManifestKeyCount;
const ManifestKey* FindManifestKey(const char* key);
