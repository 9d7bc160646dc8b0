#pragma once

// The printf-style engine behind String::Format, AppendFormat and the fatal
// forms. One implementation for both trees, so that a format string gives the
// same text on Windows and on the host. Conventions are those of the Microsoft
// C runtime: in a narrow format %s is narrow text and %S (or %ls, %ws) wide;
// in a wide format %s is wide and %S (or %hs) narrow. Length modifiers h, hh,
// l, ll, L, z, j, t, I, I32, I64; conversions d i u o x X c C s S p f F e E g G
// a A and %%. %p prints the pointer as upper-case hex digits without "0x". A
// missing text argument prints "(null)". Cross-width text is copied unit by
// unit (as the C locale does), units above 255 becoming '?'.

#include "base/platform.h"

#include <stdarg.h>

namespace fmt {

// Writes at most capacity - 1 units and a terminator; returns the number of
// units written (output beyond the buffer is cut). capacity must be >= 1.
int FormatV(char* buffer, int capacity, const char* format, va_list args);
int FormatV(wchar16* buffer, int capacity, const wchar16* format, va_list args);

} // namespace fmt
