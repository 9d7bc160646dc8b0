#pragma once

// Death-test probe for the fatal path: the display callback compares the
// message with what the test expects and writes FATAL-MATCH, or the escaped
// text, to stderr before the process exits. The checks run in the child, so
// the comparison is exact (CR, LF and all) on the host and under Wine alike.

#include "base/fr_core.h"

#include <stdio.h>
#include <string.h>

namespace probe {

typedef bool (*Check)(const char* text);

inline const char* gExpected = "";
inline Check gCheck = nullptr;

inline void PrintEscaped(const char* text) {
    for (const char* p = text; *p; p++) {
        if (*p == '\r') fputs("\\r", stderr);
        else if (*p == '\n') fputs("\\n", stderr);
        else fputc(*p, stderr);
    }
}

inline void Show(const char* text) {
    bool ok = gCheck ? gCheck(text) : strcmp(text, gExpected) == 0;
    if (ok) {
        fputs("FATAL-MATCH", stderr);
    } else {
        fputs("FATAL-MISMATCH<", stderr);
        PrintEscaped(text);
        fputs(">", stderr);
    }
    fflush(stderr);
}

inline void ShowWide(const wchar16* text) {
    String narrow;
    String(text).ToNarrow(narrow, 65001);
    fputs("WIDE:", stderr);
    Show(narrow.CStr());
}

// Expect the narrow display to receive exactly `text`.
inline void Expect(const char* text) {
    gExpected = text;
    gCheck = nullptr;
    SetFatalDisplay(Show);
}

inline void ExpectMatching(Check check) {
    gCheck = check;
    SetFatalDisplay(Show);
}

} // namespace probe
