/*
 * Turns a 32-bit exception code into a fixed English sentence by a linear search of one constant
 * table; it allocates nothing and changes no state, which suits a process that has just faulted.
 */
#include "crash/exception_text.h"

namespace {

struct ExceptionEntry {
    // Unsigned because codes such as 0xC0000005 exceed a signed 32-bit int, and the braced rows
    // below would not compile as narrowing.
    uint32_t code;
    const char* text;
};

// Codes are unique, so row order is free; a second row for the same code would never be reached.
// The crash filter passes 0x80000003, 0x80000004, 0xC0000025 and 0xE06D7363 on before it fills a
// record.
const ExceptionEntry kExceptionTexts[] = {
    {0xC0000005, "Illegal memory access."},
    {0xC000008C, "Array element is out of bounds."},
    {0x80000003, "Breakpoint encountered."},
    {0x80000002, "Misaligned memory access."},
    {0xC000008D, "One of the operands in a floating-point operation is denormal (too small to represent)."},
    {0xC000008E, "Floating-point division by zero."},
    {0xC000008F, "Floating-point operation cannot be represented exactly as a decimal fraction."},
    {0xC0000090, "Invalid floating point operation."},
    {0xC0000091, "The exponent of a floating-point operation is greater than the magnitude allowed by the corresponding type."},
    {0xC0000092, "The stack overflowed or underflowed as the result of a floating-point operation."},
    {0xC0000093, "The exponent of a floating-point operation is less than the magnitude allowed by the corresponding type."},
    {0xC000001D, "Invalid instruction executed."},
    {0xC0000006, "Failed to load page into physical memory."},
    {0xC0000094, "Integer divide by zero."},
    {0xC0000095, "Integer overflow."},
    {0xC0000026, "An exception handler returned an invalid disposition."},
    {0xC0000025, "Cannot continue after a noncontinuable exception occurred."},
    {0xC0000096, "Attempt to execute a privileged instruction."},
    {0x80000004, "Single step."},
    {0xC00000FD, "Stack overflow."},
    {0xC000013A, "Ctrl+C pressed."},
    {0x80000001, "Memory Allocated as PAGE_GUARD by VirtualAlloc() was accessed."},
    {0xC0000017, "Called by HeapAlloc() if you specify HEAP_GENERATE_EXCEPTIONS and there is no memory or heap corruption."},
    {0xC015000F, "The activation context being deactivated is not the most recently activated one."},
    {0xE06D7363, "Visual C++ structured exception handling."},
};

}  // namespace

// The result points to a string literal: it stays valid until the process ends and must not be
// freed. 0xC0000094 gives "Integer divide by zero."
const char* ExceptionText(uint32_t code) {
    for (const ExceptionEntry& e : kExceptionTexts)
        if (e.code == code) return e.text;
    // Empty rather than null, so a caller can append the result without a check.
    return "";
}
