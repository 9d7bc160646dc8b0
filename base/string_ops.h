#pragma once

// Internal to the String implementation: the algorithms written once over the
// code unit type (char for the narrow forms, wchar16 for the wide ones).

#include "base/string.h"

#include <string.h>

template <typename C> struct StringOps {
    static constexpr int kUnit = (int)sizeof(C);

    static C* Units(String& s) { return (C*)s.data_; }
    static const C* Units(const String& s) { return (const C*)s.data_; }
    static int Count(const String& s) { return s.len_ / kUnit; }

    // Units of a text argument: null is empty, kToEnd means up to the NUL.
    static int TextCount(const C* text, int count) {
        if (!text || count <= 0) {
            return 0;
        }
        if (count == String::kToEnd) {
            int n = 0;
            while (text[n]) n++;
            return n;
        }
        return count;
    }

    static int Bytes(int units) {
        return units >= String::kToEnd / kUnit ? String::kToEnd : units * kUnit;
    }

    static uint32_t U(C c) { return kUnit == 1 ? (unsigned char)c : (uint16_t)c; }

    // Case folding of finds: narrow ASCII, wide by String::WideUpper.
    static uint32_t Fold(C c) {
        if (kUnit == 1) {
            return (c >= 'a' && c <= 'z') ? (uint32_t)(c - 32) : U(c);
        }
        return (uint16_t)String::WideUpper((wchar16)c);
    }

    static bool Splice(String& s, int index, int count, const C* src, int srcCount) {
        if (index < 0 || index > Count(s)) {
            return false;
        }
        return s.Splice(index * kUnit, Bytes(count), src, Bytes(srcCount));
    }

    static bool IsBlank(C c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }

    static bool InSet(C c, const C* set, bool ignoreCase) {
        if (!set) {
            return false;
        }
        for (const C* p = set; *p; p++) {
            if (*p == c || (ignoreCase && Fold(*p) == Fold(c))) {
                return true;
            }
        }
        return false;
    }

    // Default set " \r\n\t" when set is null.
    static bool InTrimSet(C c, const C* set) {
        return set ? InSet(c, set, false) : IsBlank(c);
    }
};

// Implemented in the string_*.cpp files, shared between them.
template <typename C> int FindImpl(const String& s, const C* what, int whatCount, int start,
                                   int options, WildcardA_Occurrence* found, int* matchEnd);
