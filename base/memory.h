#pragma once

// Memory and the fatal-error path. No allocation failure travels through the
// program as an error value: allocation first asks the registered low-memory
// handlers to give memory back, and when nothing can be regained the process
// ends with the out-of-memory report. Every unrecoverable condition (out of
// memory, an index out of range, an unsupported container operation, an
// internal check) ends through Fatal*: one message, shown once, exit code 1.

#include "base/platform.h"

#include <stdarg.h>
#include <stddef.h>

namespace mem {

// Allocate / reallocate with recovery; never return null. Size 0 still yields
// a block.
void* Alloc(size_t size);
void* Realloc(void* block, size_t size);
// Reallocate quietly: null when the low-memory handlers could not help; the
// caller takes the out-of-memory path itself (OutOfMemory).
void* ReallocQuiet(void* block, size_t size);
void Free(void* block);

// The out-of-memory report for a request of `size` bytes (after one more round
// of the low-memory handlers). Does not return.
[[noreturn]] void OutOfMemory(size_t size);

// The new handler: asks the low-memory handlers and returns 1 when they freed
// something (retry), otherwise produces the out-of-memory report.
int NewHandler(size_t size);
// Installs NewHandler as the failure handler of operator new. Done by a static
// initialiser of memory.cpp; callable again after a library replaced it.
void InstallNewHandler();

// Asks every registered low-memory handler to release memory; true when any
// did. Sets the memory-shortage flag.
bool AskLowMemoryHandlers();
// True once the handlers were ever asked (read by the crash report).
bool MemoryShortageSeen();

// The advice line of the out-of-memory report; default
// "Make sure the hard drive is not full.". The text must outlive the process.
void SetOutOfMemoryAdvice(const char* advice);
const char* OutOfMemoryAdvice();

// Test seam: replaces the C runtime's realloc used by the allocation routines
// (null restores it). Returns the previous function.
typedef void* (*ReallocFn)(void* block, size_t size);
ReallocFn SetReallocFunction(ReallocFn fn);

} // namespace mem

// Objects that can give memory back (caches, reserves) derive from this; the
// constructor registers the object, the destructor unregisters it.
class LowMemoryHandler {
  public:
    LowMemoryHandler();
    virtual ~LowMemoryHandler();
    LowMemoryHandler(const LowMemoryHandler&) = delete;
    LowMemoryHandler& operator=(const LowMemoryHandler&) = delete;
    // Frees what the object can spare; true when it freed anything.
    virtual bool ReleaseMemory() = 0;
};

typedef void (*FatalCallback)(const char* text);
typedef void (*FatalCallbackW)(const wchar16* text);

// The fatal path. Narrow: the on-fatal callbacks run once each, then the narrow
// display callback shows the text, then the process exits with code 1. Wide:
// no on-fatal callbacks; the wide display callback, or else the narrow one with
// the text converted to the ANSI code page. A fatal error raised while one is
// in progress ends the process at once.
[[noreturn]] void Fatal(const char* text);
[[noreturn]] void FatalW(const wchar16* text);
// printf-style forms (see String::Format for the conversions) into a buffer of
// 4096 units; longer messages are cut at 4095.
[[noreturn]] void FatalFormat(const char* format, ...);
[[noreturn]] void FatalFormatW(const wchar16* format, ...);
// "Internal Fatal Error\r\nModule: %s\r\nLine: %d"; module is `fr_core` or
// `fr_thread`. Use KH_INTERNAL_FATAL() / KH_THREAD_FATAL().
[[noreturn]] void InternalFatal(const char* module, int line);
#define KH_INTERNAL_FATAL() InternalFatal("fr_core", __LINE__)
#define KH_THREAD_FATAL() InternalFatal("fr_thread", __LINE__)

void SetFatalDisplay(FatalCallback show);
void SetFatalDisplayW(FatalCallbackW show);
FatalCallback FatalDisplay();
FatalCallbackW FatalDisplayW();
// Adds a callback run (once, in order of addition) on the narrow fatal path.
void AddOnFatal(FatalCallback callback);
bool FatalInProgress();

// The default displays of the window layer: a message box with the caption
// "FATAL ERROR - <appName>" (narrow) or "FATAL ERROR" (wide).
void InstallDefaultFatalDisplays(const char* appName);
