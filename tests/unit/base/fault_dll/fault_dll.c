/* A DLL that faults on request: stands in for third-party code (a COM server,
   a custom action) that crashes inside a crash guard. */
#include <windows.h>

__declspec(dllexport) int WriteNull(void) {
    volatile int* p = 0;
    *p = 1;
    return 0;
}

__declspec(dllexport) int ReadNull(void) {
    volatile int* p = 0;
    return *p;
}

__declspec(dllexport) int DivideByZero(int divisor) {
    volatile int d = divisor;
    return 100 / d;
}

__declspec(dllexport) int IllegalInstruction(void) {
    __asm__ volatile("ud2");
    return 0;
}

__declspec(dllexport) int PrivilegedInstruction(void) {
    __asm__ volatile("hlt");
    return 0;
}

/* Code that handles its own fault: the system's probe catches the access
   violation inside kernel32 before any guard outside could. */
__declspec(dllexport) int ProbeNull(void) {
    return IsBadReadPtr(0, 4) ? 42 : 0;
}

__declspec(dllexport) int Add(int a, int b) { return a + b; }

/* Recursion without end: a stack overflow. */
#pragma GCC diagnostic ignored "-Winfinite-recursion"
__declspec(dllexport) int Recurse(int depth) {
    volatile char frame[512];
    frame[0] = (char)depth;
    return Recurse(depth + 1) + frame[0];
}

/* A write to a small address, as through a field of a null pointer. */
__declspec(dllexport) int WriteSmallAddress(void) {
    volatile uintptr_t address = 0x10;
    *(volatile int*)address = 1;
    return 0;
}
