#pragma once

// Reading the settings block: decoding its stored form, then every field in
// the order of kSettingsFields, with the checks of each field.

#include <cstddef>
#include <cstdint>

#include "base/string.h"
#include "package/package_header.h"
#include "package/settings.h"

namespace pkg {

// Start-up acts at fixed points of the reading (automatic-mode override after
// field 2, background window after field 6, product name after 11, file-system
// redirection after 13, default directory after 19).
class SettingsObserver {
public:
    virtual ~SettingsObserver() = default;
    // After every value of field `number` has been read, in field order.
    virtual void AfterField(int number, PackageSettings& settings) {}
};

// Copies the stored block, unmasks or deciphers it and inflates it into
// inflated. Returns 0 or a corrupt-package code.
int DecodeSettingsBlock(const uint8_t* stored, const PackageHeader& header, String& inflated);

// Reads every field of an inflated block into settings. After field 6 the
// block's checksum is compared with key. Returns 0 or a corrupt-package code.
int ReadSettings(const uint8_t* block, size_t length, uint32_t key, PackageSettings& settings,
                 SettingsObserver* observer = nullptr);

// The value of one single-valued row of kSettingsFields by name, for tools and
// tests. False for list and string-table rows and unknown names.
struct SettingValue {
    uint64_t number = 0;  // every integer kind
    double real = 0;
    const String* text = nullptr;  // texts, blobs, bytes
    const PackageDateTime* time = nullptr;
};
bool GetSettingValue(const PackageSettings& settings, const char* name, SettingValue& value);

}  // namespace pkg
