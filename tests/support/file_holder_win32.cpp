// Holds a file open with no sharing, as another application would, so that
// tests meet a real sharing violation from a second process.
//
//   file_holder.exe FILE READY_EVENT HOLD_MS
//
// Opens FILE exclusively (creating it if missing), signals the named event
// READY_EVENT, keeps the file open for HOLD_MS milliseconds, then exits.
// Exit code 0 after a full hold, 2 on bad arguments, 3 when the open fails.

#include <windows.h>
#include <stdlib.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        return 2;
    }
    HANDLE file = CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return 3;
    }
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]);
    if (ready) {
        SetEvent(ready);
        CloseHandle(ready);
    }
    Sleep((DWORD)wcstoul(argv[3], nullptr, 10));
    CloseHandle(file);
    return 0;
}
