#pragma once

// Texts from outside (the package's string table, the registry, Uninstall.DAT)
// are data, never formats: handed to the formatter, a stray "%s" reads the
// stack and a "%n" writes to it. Their fields are filled here instead, each
// value replacing the next placeholder left to right. A value's own text is
// never searched again, so a "%s" inside a path stays as it is; a text
// without the placeholder stays unchanged.

#include "base/string.h"

class TextFields {
public:
    explicit TextFields(const String& text) : text_(text) {}

    TextFields& Fill(const char* placeholder, const String& value);
    TextFields& FillW(const wchar16* placeholder, const String& valueW);
    TextFields& FillInt(const char* placeholder, int64_t value);
    TextFields& FillIntW(const wchar16* placeholder, int64_t value);

    const String& Text() const { return text_; }

private:
    String text_;
    int next_ = 0;  // where the next placeholder is looked for
};
