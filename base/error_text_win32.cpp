/*
 * Turns system error codes and HRESULTs into readable text. The wide lookup by code does the work;
 * the other functions unwrap an HRESULT, fetch the last error or convert the result to ANSI.
 */
#include <windows.h>

#include "base/error_text.h"
#include "base/fr_core.h"

String ErrorText(unsigned long code) {
    String text;
    if (code == 0) return text;
    if (code == kErrorCrashed) {
        text.AssignW(L"Unknown");
        return text;
    }
    if (code == ERROR_INVALID_PASSWORD) {
        text.AssignW(L"Incorrect password.");
        return text;
    }
    wchar_t* message = nullptr;
    // The system allocates the message, hence the pointer's address passed as the buffer and the
    // LocalFree below. Inserts are ignored because no arguments are supplied. A code without a
    // message leaves the text empty.
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
        reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    if (n && message) {
        text.AssignW(message, static_cast<int>(n));
        text.TrimRightW();
    }
    if (message) LocalFree(message);
    return text;
}

String ErrorTextA(unsigned long code) {
    String wide = ErrorText(code);
    String narrow;
    wide.ToNarrow(narrow, 0, "?");
    return narrow;
}

String LastErrorText() { return ErrorText(GetLastError()); }

String HResultText(long hr) {
    const unsigned long value = static_cast<unsigned long>(hr);
    // 0x80070005, for example, is looked up as 5.
    if ((value >> 16) == 0x8007) return ErrorText(value & 0xFFFF);
    return ErrorText(value);
}

String HResultTextA(long hr) {
    String narrow;
    HResultText(hr).ToNarrow(narrow, 0, "?");
    return narrow;
}
