/*
 * Loads a library by its full path in the Windows system directory, not through the DLL search
 * order.
 */
#include "base/system_dll.h"

#include <cwchar>

HMODULE LoadSystemDll(const wchar_t* name) {
    wchar_t path[MAX_PATH];
    const UINT n = GetSystemDirectoryW(path, MAX_PATH);
    const size_t nameLength = wcslen(name);
    // The length must leave room for the backslash and the terminator.
    if (n == 0 || n + 1 + nameLength >= MAX_PATH) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    path[n] = L'\\';
    wmemcpy(path + n + 1, name, nameLength + 1);
    return LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}
