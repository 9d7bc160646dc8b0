#pragma once

// What the crash filter hands to the crash handler.

#include <windows.h>
#include <stdint.h>

struct CrashRecord {
    uint32_t code = 0;
    bool continuable = true;
    bool writeAccess = false;     // 0xC0000005 only
    uint32_t memoryAddress = 0;   // 0xC0000005 only: the address accessed
    uint32_t codeAddress = 0;
    uint32_t threadId = 0;        // the faulting thread
    CONTEXT context = {};         // its processor state
};
