#include "package/record_names.h"

namespace {

// b has to be in upper case, since only a is folded.
bool SameAscii(const char* a, int length, const char* b) {
    for (int i = 0; i < length; ++i) {
        char c = a[i];
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        // Stopping at the end of b keeps a longer a from reading past it: "CONX" against "CON"
        // fails at i = 3.
        if (c != b[i] || b[i] == 0) return false;
    }
    return b[length] == 0;
}

// The part up to its first dot, trailing spaces dropped, as Windows reads it.
bool IsDeviceName(const char* part, int length) {
    int stem = 0;
    while (stem < length && part[stem] != '.') ++stem;
    while (stem > 0 && part[stem - 1] == ' ') --stem;
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
    for (const char* device : kDevices)
        if (SameAscii(part, stem, device)) return true;
    // One digit from 1 to 9 counts: "com1.log" matches, while "COM10" has a stem of five and
    // passes.
    if (stem == 4 && (SameAscii(part, 3, "COM") || SameAscii(part, 3, "LPT")) && part[3] >= '1' && part[3] <= '9')
        return true;
    return false;
}

}  // namespace

bool IsPlainFileName(const String& name) {
    const char* text = name.CStr();
    int length = name.Len();
    int start = length > 0 && text[0] == '|' ? 1 : 0;
    if (start >= length) return false;
    for (int i = start; i < length; ++i) {
        unsigned char c = (unsigned char)text[i];
        if (c < 0x20) return false;
        for (const char* bad = "\\/:<>\"|?*"; *bad; ++bad)
            if (c == (unsigned char)*bad) return false;
    }
    char last = text[length - 1];
    if (last == '.' || last == ' ') return false;  // also "." and ".."
    return !IsDeviceName(text + start, length - start);
}

bool HasForbiddenPart(const String& name, bool allowDotDot) {
    const char* text = name.CStr();
    int length = name.Len();
    for (int start = 0; start <= length;) {
        int end = start;
        while (end < length && text[end] != '\\' && text[end] != '/') ++end;
        int part = end - start;
        if (!allowDotDot && part == 2 && text[start] == '.' && text[start + 1] == '.') return true;
        if (part > 0 && IsDeviceName(text + start, part)) return true;
        start = end + 1;
    }
    return false;
}
