#pragma once

// The text of a system error code: "" for 0, "Unknown" for 1124 (our code for
// a crash inside a system call), "Incorrect password." for 86, otherwise the
// system's message without trailing blanks and line breaks.

#include <cstdint>

class String;

constexpr unsigned long kErrorCrashed = 1124;  // set when a system call raised an exception

String ErrorText(unsigned long code);    // wide
String ErrorTextA(unsigned long code);   // ANSI, '?' for what it cannot hold
String LastErrorText();                  // wide
// A Windows error wrapped as HRESULT (0x8007xxxx) is looked up by its code.
String HResultText(long hr);
String HResultTextA(long hr);  // ANSI
