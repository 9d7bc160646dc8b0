#pragma once

#include <stdint.h>

// The text of an exception code for the crash report; "" for a code it
// does not know.
const char* ExceptionText(uint32_t code);
