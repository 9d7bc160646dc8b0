/*
 * Narrows where the process looks for DLLs and fetches optional system functions at run time. A
 * lookup by function name takes the module if it is already loaded and otherwise goes through the
 * System32 loader, which picks a search flag or a full path depending on what the system supports.
 * Callers must expect null from both.
 */
#include "base/dll.h"

namespace {

#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif

typedef BOOL(WINAPI* SetDefaultDllDirectoriesFn)(DWORD);

// Whether LoadLibraryExW understands LOAD_LIBRARY_SEARCH_SYSTEM32: the same
// update that brought SetDefaultDllDirectories.
bool HasSearchFlags() {
    // -1 means not asked yet; the answer is then kept for the life of the process.
    static int has = -1;
    if (has < 0) has = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories") != nullptr;
    return has == 1;
}

bool IsBareName(const wchar_t* name) {
    if (!name || !*name) return false;
    // The colon is refused as well, because "C:x.dll" names a file relative to a drive's current
    // folder.
    for (const wchar_t* p = name; *p; ++p)
        if (*p == L'\\' || *p == L'/' || *p == L':') return false;
    return true;
}

}  // namespace

void RestrictDllSearch() {
    auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
    if (setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
    SetDllDirectoryW(L"");
}

HMODULE LoadSystemLibrary(const wchar_t* name) {
    if (!IsBareName(name)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (HasSearchFlags()) return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Older systems: the full System32 path, so no other folder is searched.
    wchar_t path[MAX_PATH + 64];
    UINT n = GetSystemDirectoryW(path, MAX_PATH);
    size_t nameLen = lstrlenW(name);
    // n does not count the final NUL, so the sum leaves room for the backslash, the name and its
    // NUL.
    if (n == 0 || n >= MAX_PATH || n + 1 + nameLen >= sizeof path / sizeof path[0]) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return nullptr;
    }
    path[n++] = L'\\';
    lstrcpyW(path + n, name);
    // With a full path, this flag makes the search for the DLL's own dependencies start in its
    // folder, System32, instead of the application's.
    return LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

FARPROC SystemFunction(const wchar_t* dll, const char* function) {
    HMODULE module = GetModuleHandleW(dll);
    if (!module) module = LoadSystemLibrary(dll);
    return module ? GetProcAddress(module, function) : nullptr;
}
