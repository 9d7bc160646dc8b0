/* A program planted under the name of a system program (cmd.exe, notepad.exe,
   ...): when anything starts it, it leaves a mark named after the file it was
   started from, holding its command line, so a test sees which planted copy
   ran. It then ends at once with exit code 0. */
#include "../leave_mark.h"

int WINAPI wWinMain(HINSTANCE self, HINSTANCE previous, LPWSTR args, int show) {
    (void)self; (void)previous; (void)args; (void)show;
    LeaveMark(NULL, GetCommandLineW());
    return 0;
}
