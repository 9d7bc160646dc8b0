/*
 * Hands each platform call to its Win32 counterpart, so sizes, flags and error codes are the
 * system's own. Only the result types are adapted: BOOL becomes bool and the comparison result
 * becomes a sign.
 */
#include "base/platform.h"

#include <windows.h>

namespace platform {

int MultiByteToWide(int codePage, unsigned flags, const char* src, int srcLen, wchar16* dst,
                    int dstCount) {
    return ::MultiByteToWideChar((UINT)codePage, flags, src, srcLen, dst, dstCount);
}

int WideToMultiByte(int codePage, unsigned flags, const wchar16* src, int srcCount, char* dst,
                    int dstLen, const char* defaultChar, bool* usedDefault) {
    // BOOL is wider than bool, so the system writes to a local. It gets null when the caller
    // passed null, as UTF-8 conversions require.
    BOOL used = FALSE;
    int n = ::WideCharToMultiByte((UINT)codePage, flags, src, srcCount, dst, dstLen, defaultChar,
                                  usedDefault ? &used : nullptr);
    if (usedDefault) {
        *usedDefault = used != FALSE;
    }
    return n;
}

int AnsiCodePage() {
    return (int)::GetACP();
}

unsigned LastError() {
    return ::GetLastError();
}

void SetLastError(unsigned code) {
    ::SetLastError(code);
}

int CompareInvariantIgnoreCase(const wchar16* a, int aCount, const wchar16* b, int bCount) {
    int r = ::CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE | SORT_STRINGSORT, a, aCount, b,
                             bCount);
    // CompareStringW answers 1, 2 or 3 for less, equal and greater.
    return r == CSTR_LESS_THAN ? -1 : r == CSTR_GREATER_THAN ? 1 : 0;
}

void ShowFatalMessage(const wchar16* text, const wchar16* caption) {
    ::SetCursor(::LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW));
    ::MessageBoxW(nullptr, text, caption, MB_TOPMOST | MB_TASKMODAL | MB_ICONERROR);
}

// The leading :: selects the Win32 function; without it this function would call itself.
void ExitProcess(int code) {
    ::ExitProcess((UINT)code);
}

} // namespace platform
