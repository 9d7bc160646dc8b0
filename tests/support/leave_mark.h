/* The mark that a planted DLL or program leaves when something loads or
   starts it: a file in C:\kh-marks named after the file it came from
   (module: the DLL's handle, or NULL for the program), holding text. */
#pragma once

#include <windows.h>

static void LeaveMark(HMODULE module, const wchar_t* text) {
    wchar_t path[MAX_PATH], mark[MAX_PATH + 64];
    DWORD n = GetModuleFileNameW(module, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    for (DWORD i = 0; i < n; ++i)
        if (path[i] == L'\\' || path[i] == L':' || path[i] == L'/') path[i] = L'_';
    CreateDirectoryW(L"C:\\kh-marks", NULL);
    lstrcpyW(mark, L"C:\\kh-marks\\");
    lstrcatW(mark, path);
    HANDLE h = CreateFileW(mark, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    if (text) WriteFile(h, text, (DWORD)(lstrlenW(text) * sizeof(wchar_t)), &written, NULL);
    CloseHandle(h);
}
