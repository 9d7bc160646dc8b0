/* A DLL planted under the name of a system DLL: when anything loads it, it
   leaves a mark named after the file it was loaded from, so a test sees which
   planted copy got in. It exports nothing; a program that resolved a static
   import through it would also fail to start, which the test sees too. */
#include "../leave_mark.h"

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) LeaveMark(self, NULL);
    return TRUE;
}
