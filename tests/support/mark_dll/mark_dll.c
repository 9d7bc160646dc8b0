/* A DLL planted under the name of a system DLL: when anything loads it, it
   leaves a mark named after the file it was loaded from, so a test sees which
   planted copy got in. It exports nothing; a program that resolved a static
   import through it would also fail to start, which the test sees too. */
#include <windows.h>

static void LeaveMark(HINSTANCE self) {
    wchar_t module[MAX_PATH], mark[MAX_PATH + 64];
    DWORD n = GetModuleFileNameW(self, module, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    for (DWORD i = 0; i < n; ++i)
        if (module[i] == L'\\' || module[i] == L':' || module[i] == L'/') module[i] = L'_';
    CreateDirectoryW(L"C:\\kh-marks", NULL);
    lstrcpyW(mark, L"C:\\kh-marks\\");
    lstrcatW(mark, module);
    HANDLE h = CreateFileW(mark, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
}

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) LeaveMark(self);
    return TRUE;
}
