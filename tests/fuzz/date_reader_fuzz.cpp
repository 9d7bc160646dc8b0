// The date texts of a package's deletion conditions are outside input: the
// reader must end on every text, never read past it, and give either a
// calendar date or "invalid".
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "base/date_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 4096) return 0;
    int currentYear = 1900 + data[0];
    char* text = new char[size];
    memcpy(text, data + 1, size - 1);
    text[size - 1] = 0;
    DateTime value;
    if (ParseDateTime(text, currentYear, &value)) {
        if (!value.IsValid()) __builtin_trap();
        if (value.HasTime() && (value.hour > 23 || value.minute > 59 || value.second > 59)) __builtin_trap();
    }
    delete[] text;
    return 0;
}
