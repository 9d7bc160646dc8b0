#pragma once

// Wide test values written as UTF-8 literals, and back for messages.

#include "base/fr_core.h"

#include <string>

inline String W(const char* utf8) {
    String wide;
    String(utf8).ToWide(wide, platform::kCpUtf8);
    return wide;
}

inline std::string U8(const String& wide) {
    String narrow;
    wide.ToNarrow(narrow, platform::kCpUtf8, nullptr);
    return std::string(narrow.CStr(), (size_t)narrow.Len());
}

inline std::string Bytes(const String& narrow) {
    return std::string(narrow.CStr(), (size_t)narrow.Len());
}
