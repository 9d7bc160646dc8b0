#pragma once

// Access lists in tests: what a new file in a folder inherits, and whether
// this system keeps the access lists it is given (Wine 8 accepts them and
// keeps none, answering every query with one made from the Unix mode, so
// checks of them can only run on Windows).

#include <windows.h>
#include <sddl.h>

#include "base/fr_core.h"
#include "system/directory_rights.h"

inline bool RunningUnderWine() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

inline String ProbePath(const String& folder) {
    String probe = folder;
    probe.AppendW(L"\\access-probe.tmp");
    HANDLE h = CreateFileW((LPCWSTR)probe.WStr(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    return probe;
}

// The access list a file newly created in folder (UTF-16) gets.
inline String InheritedAccessList(const String& folder) {
    String probe = ProbePath(folder);
    String text = AccessListText(probe);
    DeleteFileW((LPCWSTR)probe.WStr());
    return text;
}

// Gives a new file in folder an access list of its own and reads it back.
inline bool KeepsAccessLists(const String& folder) {
    const wchar_t* kOwn = L"D:P(A;;FA;;;SY)(A;;FA;;;BA)";
    String probe = ProbePath(folder);
    PSECURITY_DESCRIPTOR sd = nullptr;
    bool kept = false;
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(kOwn, SDDL_REVISION_1, &sd, nullptr)) {
        kept = SetFileSecurityW((LPCWSTR)probe.WStr(), DACL_SECURITY_INFORMATION, sd) &&
               AccessListText(probe).EqualsW(kOwn);
        LocalFree(sd);
    }
    DeleteFileW((LPCWSTR)probe.WStr());
    return kept;
}

#define SKIP_WITHOUT_FILE_ACCESS_LISTS(folder)                                                  \
    if (!KeepsAccessLists(folder))                                                              \
    GTEST_SKIP() << "this system keeps no access lists on files (Wine 8): only Windows shows it"
