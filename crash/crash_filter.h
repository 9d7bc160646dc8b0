#pragma once

// The process's unhandled-exception filter. It passes breakpoints, single
// steps, non-continuable and language exceptions on, ends quietly handled
// threads without a word, and hands anything else to the handler, once.

#include <windows.h>

#include "crash/crash_record.h"

// Returns the filter's verdict (EXCEPTION_EXECUTE_HANDLER ends the process).
typedef LONG (*CrashHandler)(const CrashRecord& record);

// Makes the filter the process's unhandled-exception filter with handler;
// call on the main thread, whose id the report names.
void InstallCrashFilter(CrashHandler handler);
uint32_t MainThreadId();

// For the exit routine: while another thread's fault is being reported, the
// process must not end under the report (a component's thread may fault
// while the installation goes on to its end). Blocks for good then: the
// handler ends the process once the user has seen the report.
void WaitForCrashReport();
