#pragma once

// The seam between the portable core and the operating system. The core
// (string, containers, memory and fatal errors) calls only these functions;
// platform_win32.cpp forwards them to Win32, platform_host.cpp implements them
// on Linux with the same results and the same failure behaviour, so the core's
// unit tests on the host say something about the runtime.
//
// Wide text is UTF-16 in both trees. `wchar16` is wchar_t on Windows (so a
// `const wchar16*` goes straight into any W function and L"..." literals work
// in Windows-only code) and char16_t on the host. Portable code writes wide
// literals as WSTR("text"), which is L"text" or u"text".

#include <stddef.h>
#include <stdint.h>

#ifdef _WIN32
typedef wchar_t wchar16;
#define WSTR_(s) L##s
#else
typedef char16_t wchar16;
#define WSTR_(s) u##s
#endif
#define WSTR(s) WSTR_(s)

static_assert(sizeof(wchar16) == 2, "wide text is UTF-16");

namespace platform {

// Code pages and flags with their Win32 values.
constexpr int kCpAcp = 0;
constexpr int kCpUtf16Le = 1200;
constexpr int kCpUtf16Be = 1201;
constexpr int kCpWindows1252 = 1252;
constexpr int kCpUtf7 = 65000;
constexpr int kCpUtf8 = 65001;

constexpr unsigned kMbPrecomposed = 0x1;
constexpr unsigned kMbErrInvalidChars = 0x8;
constexpr unsigned kWcCompositeCheck = 0x200;
constexpr unsigned kWcNoBestFitChars = 0x400;
constexpr unsigned kWcErrInvalidChars = 0x80;

constexpr unsigned kErrorInvalidParameter = 87;
constexpr unsigned kErrorInsufficientBuffer = 122;
constexpr unsigned kErrorInvalidFlags = 1004;
constexpr unsigned kErrorNoUnicodeTranslation = 1113;

// MultiByteToWideChar: srcLen -1 means up to and including the terminator;
// dstCount 0 asks for the size. Returns the number of code units, 0 on failure
// with the reason in LastError().
int MultiByteToWide(int codePage, unsigned flags, const char* src, int srcLen, wchar16* dst,
                    int dstCount);

// WideCharToMultiByte, same conventions. defaultChar and usedDefault may be
// null; both must be null for UTF-7/UTF-8.
int WideToMultiByte(int codePage, unsigned flags, const wchar16* src, int srcCount, char* dst,
                    int dstLen, const char* defaultChar, bool* usedDefault);

// The ANSI code page (GetACP); 1252 on the host.
int AnsiCodePage();

unsigned LastError();
void SetLastError(unsigned code);

// CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE | SORT_STRINGSORT, ...)
// mapped to -1/0/1. Counts of -1 mean NUL-terminated.
int CompareInvariantIgnoreCase(const wchar16* a, int aCount, const wchar16* b, int bCount);

// The fatal-error message box: arrow cursor, topmost, task-modal, error icon.
// The host writes caption and text to stderr instead.
void ShowFatalMessage(const wchar16* text, const wchar16* caption);

[[noreturn]] void ExitProcess(int code);

} // namespace platform
