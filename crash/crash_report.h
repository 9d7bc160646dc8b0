#pragma once

// The plain-text crash report: what happened and where, the product and
// system, the registers, the loaded modules and the call stack.

#include "base/fr_core.h"
#include "crash/crash_record.h"

struct CrashProduct {
    String name, version, edition;  // ANSI code page
    uint32_t mainThreadId = 0;
};

// Appends the report of record to out. Parts that cannot be had (module
// list, process times, Office, symbols) are left out; the rest still comes.
void BuildCrashReport(const CrashRecord& record, const CrashProduct& product, String& out);
