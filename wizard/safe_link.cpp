/*
 * Passes an address to the shell only when, once trimmed, it begins with one of three schemes, in
 * capitals or not, and has something after it; other addresses are ignored silently.
 */
#include "wizard/safe_link.h"

#include "base/ole.h"

#include <windows.h>
#include <shellapi.h>

bool IsSafeLink(const wchar_t* address) {
    String text(address);
    text.TrimW();
    const wchar_t* const schemes[] = {L"http://", L"https://", L"mailto:"};
    for (const wchar_t* scheme : schemes) {
        if (text.StartsWithIW(scheme) && text.WLen() > lstrlenW(scheme)) return true;
    }
    return false;
}

void OpenSafeLink(const wchar_t* address) {
    if (!IsSafeLink(address)) return;
    String text(address);
    text.TrimW();
    InitializeOle();
    ShellExecuteW(nullptr, L"open", text.WStr(), nullptr, nullptr, SW_SHOWNORMAL);
}
