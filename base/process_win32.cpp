#include "base/ole.h"
#include "base/process.h"

#include "base/path.h"

#include "base/crash_guard.h"

#include <shellapi.h>

#include "base/error_text.h"
#include "base/folders.h"
#include "base/path.h"
#include "base/message_display.h"
#include "base/message_pump.h"
#include "base/sysinfo.h"
#include "base/dll.h"

namespace {

// Null yields an empty string; a caller that must tell null from empty has to test its own
// pointer.
String Widen(const char* text) {
    String wide;
    if (text) String(text).ToWide(wide, 0);
    return wide;
}

// Narrow paths in the '|' form carry UTF-8.
String WidenPath(const char* text) { return text ? path::NarrowToWide(String(text)) : String(); }

// High priority wins when both priority options are given. A new console adds 0x10 in each case,
// as in 0xA0 and 0xB0.
DWORD CreationFlags(unsigned options) {
    const bool console = options & kRunNewConsole;
    if (options & kRunHighPriority) return console ? 0xB0 : 0xA0;
    if (options & kRunIdlePriority) return console ? 0x70 : 0x60;
    return console ? 0x30 : NORMAL_PRIORITY_CLASS;
}

// The folder of the command line's program, when it exists. A quoted
// program ends at its closing quote, so that a path among the arguments
// is not taken for the program's folder.
String ProgramFolder(const wchar_t* commandLine) {
    String folder(commandLine);
    // For "C:\Tools\a.exe" D:\x\y with the program quoted, the text is cut to C:\Tools\a.exe and
    // the folder becomes C:\Tools.
    if (folder.RemoveLeadingCharW(L'"')) {
        const int quote = folder.FindCharW(L'"');
        if (quote >= 0) folder.SetLenW(quote);
    }
    const int slash = folder.FindLastCharW(L'\\');
    if (slash < 0) return String();
    // A program in a drive's root keeps the backslash: C:\a.exe gives C:\, since C: alone would
    // mean the current folder on that drive.
    folder.SetLenW(slash == 2 && folder.AtW(1) == L':' ? 3 : slash);
    // A folder that does not exist would make CreateProcessW fail, so it is dropped in favour of
    // the default.
    const DWORD attributes = GetFileAttributesW(folder.WStr());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return String();
    return folder;
}

}  // namespace

namespace {

uint32_t LaunchProgram(const wchar_t* commandLine, unsigned options, const wchar_t* folder) {
    if (!commandLine || !commandLine[0]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return kRunFailed;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    if (options & (kRunMaximized | kRunMinimized | kRunHidden)) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = (options & kRunMaximized)   ? SW_SHOWMAXIMIZED
                              : (options & kRunMinimized) ? SW_SHOWMINIMIZED
                                                          : SW_HIDE;
    }
    String ownFolder;
    if ((options & kRunInProgramFolder) && (!folder || !folder[0])) {
        ownFolder = ProgramFolder(commandLine);
        if (!ownFolder.IsEmpty()) folder = ownFolder.WStr();
    }
    if (folder && !folder[0]) folder = nullptr;
    // CreateProcessW may write into the command line.
    String line(commandLine);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.WData(), nullptr, nullptr,
                        (options & kRunInheritHandles) ? TRUE : FALSE, CreationFlags(options),
                        nullptr, folder, &startup, &process)) {
        const DWORD error = GetLastError();
        if (options & kRunShowError) {
            String text(L"Unable to create process:\r\n");
            text.AppendW(commandLine);
            text.AppendW(L"\r\n\r\n");
            text.Append(ErrorText(error));
            ShowBaseMessage(text, String(L"Error"), MB_ICONERROR);
        }
        SetLastError(error);
        return kRunFailed;
    }
    uint32_t result = kRunStarted;
    if (options & kRunWait) {
        if (options & kRunPumpMessages) {
            while (WaitForSingleObject(process.hProcess, 75) == WAIT_TIMEOUT) PumpPendingMessages();
        } else {
            WaitForSingleObject(process.hProcess, INFINITE);
        }
        DWORD code;
        if (GetExitCodeProcess(process.hProcess, &code)) result = code;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
}

}  // namespace

// A fault inside (a caller's bad text, a hook in the launch) is reported as
// a launch that failed, with the crash code as the last error.
uint32_t RunProgram(const wchar_t* commandLine, unsigned options, const wchar_t* folder) {
    uint32_t result = kRunFailed;
    if (!CrashGuarded([&] { result = LaunchProgram(commandLine, options, folder); })) {
        SetLastError(kErrorCrashed);
        return kRunFailed;
    }
    return result;
}

uint32_t RunProgram(const char* commandLine, unsigned options, const char* folder) {
    String wideFolder = WidenPath(folder);
    // The temporary wide command line lives until the call returns. A null command line turns into
    // an empty one, which LaunchProgram refuses; a null folder stays null.
    return RunProgram(Widen(commandLine).WStr(), options, folder ? wideFolder.WStr() : nullptr);
}

String SystemProgramFolder() { return FolderPath(SpecialFolder::System32Bit); }

// Empty, never the bare name, when the system cannot tell its folder.
String SystemProgramPath(const wchar_t* fileName) {
    String folder = SystemProgramFolder();
    return folder.IsEmpty() ? folder : path::JoinW(folder, String(fileName));
}

bool ShellOpen(const wchar_t* file, const wchar_t* parameters, const wchar_t* folder,
               const wchar_t* verb, int show) {
    if (!file || !file[0]) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    InitializeOle();
    INT_PTR answer = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, verb, file, parameters, folder, show));
    if (answer == SE_ERR_ACCESSDENIED &&
        (!verb || !verb[0] || CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, verb, -1,
                                             L"open", -1) == CSTR_EQUAL))
        answer = reinterpret_cast<INT_PTR>(
            ShellExecuteW(nullptr, L"runas", file, parameters, folder, show));
    if (answer > 32) return true;
    // ShellExecute's small answers are the matching system error codes.
    if (GetLastError() == 0) SetLastError(static_cast<DWORD>(answer));
    return false;
}

bool ShellOpen(const char* file, const char* parameters, const char* folder, const char* verb,
               int show) {
    // Only file and folder understand the '|' form. Null arguments are passed on as null, not as
    // the empty strings made here.
    String w[4] = {WidenPath(file), Widen(parameters), WidenPath(folder), Widen(verb)};
    return ShellOpen(file ? w[0].WStr() : nullptr, parameters ? w[1].WStr() : nullptr,
                     folder ? w[2].WStr() : nullptr, verb ? w[3].WStr() : nullptr, show);
}

// The process ends without running its own clean-up. For another process the call only starts the
// termination, so it may still exist on return.
bool EndProcess(HANDLE process, UINT exitCode) {
    return TerminateProcess(process ? process : GetCurrentProcess(), exitCode) != 0;
}

bool GetProcessTimesOf(HANDLE process, ProcessTimes* times) {
    typedef BOOL(WINAPI * GetTimes)(HANDLE, FILETIME*, FILETIME*, FILETIME*, FILETIME*);
    // Looked up once, on the first call, and kept for later ones.
    static GetTimes get = SystemFunction<GetTimes>(L"kernel32.dll", "GetProcessTimes");
    if (!get) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return false;
    }
    FILETIME created, exited, kernel, user;
    if (!get(process ? process : GetCurrentProcess(), &created, &exited, &kernel, &user))
        return false;
    // FILETIME counts units of 100 ns, so 10000 make a millisecond: 15,000,000 units become 1500
    // ms.
    auto ms = [](const FILETIME& ft) {
        return static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32 |
                                     ft.dwLowDateTime) / 10000);
    };
    times->created = FileDateTimeFromFileTime(created, false);
    // Meaningful only once the process has ended. None of the fields are written when the query
    // fails.
    times->exited = FileDateTimeFromFileTime(exited, false);
    times->kernelMs = ms(kernel);
    times->userMs = ms(user);
    return true;
}

bool SetPrivilege(const wchar_t* name, bool enable) {
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
        return false;
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = enable ? SE_PRIVILEGE_ENABLED : 0;
    // The lookup has to fill in the Luid before the adjustment uses it. AdjustTokenPrivileges
    // reports success even when nothing was changed, so the last error decides.
    bool ok = LookupPrivilegeValueW(nullptr, name, &privileges.Privileges[0].Luid) &&
              AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) &&
              GetLastError() == ERROR_SUCCESS;  // ERROR_NOT_ALL_ASSIGNED: not held
    // Saved across CloseHandle, so the caller sees why the adjustment failed.
    const DWORD error = GetLastError();
    CloseHandle(token);
    SetLastError(error);
    return ok;
}

bool Shutdown(int kind, unsigned options, DWORD reason) {
    // Suspend and hibernate take their own route: no privilege is enabled here and reason is not
    // used.
    if (kind == kSuspend || kind == kHibernate) {
        typedef BOOLEAN(WINAPI * SuspendState)(BOOLEAN, BOOLEAN, BOOLEAN);
        static SuspendState suspend =
            SystemFunction<SuspendState>(L"powrprof.dll", "SetSuspendState");
        if (!suspend) {
            SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
            return false;
        }
        return suspend(kind == kHibernate, (options & kShutdownForce) != 0,
                       (options & kShutdownNoWakeEvents) != 0) != 0;
    }
    UINT flags;
    switch (kind) {
        case kShutdown: flags = EWX_SHUTDOWN; break;
        case kPowerOff: flags = EWX_POWEROFF; break;
        case kRestart: flags = EWX_REBOOT; break;
        case kLogOff: flags = EWX_LOGOFF; break;
        case kRestartApps:
            // EWX_RESTARTAPPS exists from Vista on; older systems get a plain restart.
            flags = GetSystemVersion().IsVistaOrLater() ? EWX_RESTARTAPPS : EWX_REBOOT;
            break;
        default: SetLastError(ERROR_INVALID_PARAMETER); return false;
    }
    // Without the force option, only programs that do not respond are ended forcibly.
    flags |= (options & kShutdownForce) ? EWX_FORCE : EWX_FORCEIFHUNG;
    // Shutting down and restarting need this privilege. The result is ignored because logging off
    // works without it, and ExitWindowsEx reports a refusal itself.
    SetPrivilege(L"SeShutdownPrivilege", true);
    // True means the shutdown was started, not that it has finished.
    const bool ok = ExitWindowsEx(flags, reason) != 0;
    // Saved because the SetPrivilege call below sets the last error again.
    const DWORD error = GetLastError();
    SetPrivilege(L"SeShutdownPrivilege", false);
    SetLastError(error);
    return ok;
}

bool IsReadableMemory(const void* p, size_t size) {
    return size > 0 && p && !IsBadReadPtr(p, size);
}
