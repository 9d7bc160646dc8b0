// UTF-16 to UTF-8 and JSON string literals, for the UI driver's transcript
// and the layout probe's answer. Test support only.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

// Encodes UTF-16 text as UTF-8, then escapes those bytes one at a time into a quoted JSON literal.
inline std::string ToUtf8(const std::wstring& w) {
    // WideCharToMultiByte fails on a zero length.
    if (w.empty()) return std::string();
    // This call only measures; with an explicit length, n counts no terminator.
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), (int)w.size(), nullptr, 0, nullptr, nullptr);
    std::string s(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), (int)w.size(), &s[0], n, nullptr, nullptr);
    return s;
}

inline std::string JsonString(const std::wstring& w) {
    std::string in = ToUtf8(w), out = "\"";
    // Unsigned, so that UTF-8 bytes from 0x80 up are not negative and caught by the test below
    // 0x20.
    for (unsigned char c : in) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += (char)c;
                }
        }
    }
    return out + "\"";
}
