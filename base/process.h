#pragma once

// Starting programs (and waiting for them), the shell's open with its
// elevation retry, ending processes, process times, token privileges,
// shutdown and restart.

#include <windows.h>

#include "base/datetime.h"
#include "base/fr_core.h"

// RunProgram options.
constexpr unsigned kRunWait = 0x1;            // wait and return the exit code
constexpr unsigned kRunNewConsole = 0x2;      // CREATE_NEW_CONSOLE
constexpr unsigned kRunIdlePriority = 0x4;
constexpr unsigned kRunHighPriority = 0x8;
constexpr unsigned kRunHidden = 0x10;
constexpr unsigned kRunMaximized = 0x20;
constexpr unsigned kRunMinimized = 0x40;
constexpr unsigned kRunShowError = 0x80;      // message box on failure
constexpr unsigned kRunPumpMessages = 0x100;  // keep the user interface alive while waiting
constexpr unsigned kRunInheritHandles = 0x200;
constexpr unsigned kRunInProgramFolder = 0x800;  // no working folder: the program's own

// RunProgram results besides an exit code.
constexpr uint32_t kRunFailed = 0x80000000;   // not started
constexpr uint32_t kRunStarted = 0x80000001;  // started (not waited for, or no exit code)

uint32_t RunProgram(const wchar_t* commandLine, unsigned options = 0,
                    const wchar_t* folder = nullptr);
uint32_t RunProgram(const char* commandLine, unsigned options = 0, const char* folder = nullptr);

// A program of the system by its full path in the 32-bit system folder (the
// one a 32-bit process sees as System32), and that folder. A bare name would
// be looked for in the installer's own folder and the current folder first,
// where an ordinary user can put a program of that name.
String SystemProgramPath(const wchar_t* fileName);
String SystemProgramFolder();

// ShellExecute; true when the shell answers more than 32. "open" (or no verb)
// refused with access denied is asked again as "runas".
bool ShellOpen(const wchar_t* file, const wchar_t* parameters = nullptr,
               const wchar_t* folder = nullptr, const wchar_t* verb = nullptr,
               int show = SW_SHOWNORMAL);
// Narrow form: a '|' UTF-8 file or folder is converted to wide.
bool ShellOpen(const char* file, const char* parameters = nullptr, const char* folder = nullptr,
               const char* verb = nullptr, int show = SW_SHOWNORMAL);

// Ends a process (null: this one) with the exit code.
bool EndProcess(HANDLE process, UINT exitCode);

struct ProcessTimes {
    FileDateTime created;
    FileDateTime exited;
    int64_t kernelMs = 0;
    int64_t userMs = 0;
};
// ERROR_CALL_NOT_IMPLEMENTED when the system has no GetProcessTimes.
bool GetProcessTimesOf(HANDLE process, ProcessTimes* times);

// Enables or disables a privilege ("SeShutdownPrivilege") of this process.
bool SetPrivilege(const wchar_t* name, bool enable);

// Shutdown kinds.
constexpr int kShutdown = 0;
constexpr int kPowerOff = 1;
constexpr int kRestart = 2;
constexpr int kLogOff = 3;
constexpr int kSuspend = 4;
constexpr int kHibernate = 5;
constexpr int kRestartApps = 6;
constexpr unsigned kShutdownForce = 0x1;          // EWX_FORCE / SetSuspendState's force
constexpr unsigned kShutdownNoWakeEvents = 0x2;   // suspend and hibernate only

bool Shutdown(int kind, unsigned options, DWORD reason);

// size > 0, a pointer, and readable.
bool IsReadableMemory(const void* p, size_t size);
