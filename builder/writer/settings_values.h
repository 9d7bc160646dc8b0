#pragma once
// The settings as one value per row of the format's field table
// (package/settings_fields.h): the writer encodes these rows in table order,
// and tests compare them with what the reader decodes.
#include <string>
#include <vector>

#include "builder/core/settings.h"
#include "package/settings_fields.h"

struct FieldValue {
  uint64_t number = 0;          // U8 .. U64, EndMark
  double real = 0;              // F64
  std::string bytes;            // ZString, Blob*, Bytes
  std::u16string wide;          // WZString
  PackageDateTime time;         // DateTime
  std::vector<std::string> blobs;                 // BlobList
  std::vector<std::vector<FieldValue>> elements;  // lists: one FieldValue per member
  std::vector<std::u16string> names;              // LanguageNames
  std::vector<std::vector<std::u16string>> table; // StringTable: [number][language]
};

// Row i of the result belongs to pkg::kSettingsFields[i].
std::vector<FieldValue> SettingsRows(const PackageSettings& s);
// False for a row of the format's table that the builder does not fill.
bool HasSettingsBinding(const char* row);
