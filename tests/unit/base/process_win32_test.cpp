/*
 * Runs the process, error text, privilege, system information and restore point helpers against
 * the live system. Child processes are started through cmd.exe from the system folder, with an
 * exit code or a small output file as the evidence. Where the result depends on the machine, the
 * test first asks Windows directly and derives its expectation from that answer. Several checks
 * read GetLastError right after a call, so no other system call may come between.
 */
#include "base/process.h"

#include <gtest/gtest.h>

#include "base/error_text.h"
#include "base/folders.h"
#include "base/restore_point.h"
#include "base/sysinfo.h"

namespace {

String FolderPathOfSystem() { return FolderPath(SpecialFolder::System); }

// The machine field of a PE file's header, 0 when it cannot be read.
WORD MachineOf(const String& file) {
    HANDLE f = CreateFileW(file.WStr(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (f == INVALID_HANDLE_VALUE) return 0;
    BYTE head[1024] = {};
    DWORD got = 0;
    ReadFile(f, head, sizeof(head), &got, nullptr);
    CloseHandle(f);
    // The DWORD at 0x3C is the offset of the PE signature; the machine field follows the four
    // signature bytes.
    const DWORD pe = *reinterpret_cast<DWORD*>(head + 0x3C);
    // The field must lie within the bytes read: a header at offset 2000 gives 0, as 2006 is not
    // below 1024.
    return pe + 6 < got ? *reinterpret_cast<WORD*>(head + pe + 4) : 0;
}

// Builds a command line with the full path of cmd.exe in quotes, so that a space in the path does
// not split it. /c makes the shell exit after the command, which a waiting caller depends on.
String Cmd(const wchar_t* args) {
    String line(L"\"");
    line.Append(FolderPathOfSystem());
    line.AppendW(L"\\cmd.exe\" /c ");
    line.AppendW(args);
    return line;
}

TEST(RunProgram, Results) {
    EXPECT_EQ(RunProgram(Cmd(L"exit 7").WStr(), kRunWait | kRunHidden), 7u);
    EXPECT_EQ(RunProgram(Cmd(L"exit 3").WStr(), kRunWait | kRunPumpMessages | kRunHidden), 3u);
    // Without kRunWait the child's exit code 5 is not reported; the result just says that the
    // launch worked.
    EXPECT_EQ(RunProgram(Cmd(L"exit 5").WStr(), kRunHidden), kRunStarted);
    EXPECT_EQ(RunProgram(L""), kRunFailed);
    EXPECT_EQ(RunProgram(L"C:\\no\\such\\program.exe"), kRunFailed);
    EXPECT_NE(GetLastError(), 0u);
    EXPECT_EQ(RunProgram("cmd.exe /c exit 9", kRunWait | kRunHidden), 9u);
    // A fault inside the launch (here: a command line that is no text) is a
    // launch that failed, with the crash code.
    EXPECT_EQ(RunProgram(reinterpret_cast<const wchar_t*>(16)), kRunFailed);
    EXPECT_EQ(GetLastError(), kErrorCrashed);
}

TEST(RunProgram, ProgramFolderAsWorkingFolder) {
    // The batch writes the folder it runs in; kRunInProgramFolder makes that
    // System32 instead of ours.
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    String out(temp);
    out.AppendW(L"kh_cwd.txt");
    // cd without a folder prints the current one. The output path is absolute, so the file lands
    // in Temp whichever folder the child runs in.
    String args(L"cd > \"");
    args.Append(out);
    args.AppendW(L"\"");
    ASSERT_EQ(RunProgram(Cmd(args.WStr()).WStr(), kRunWait | kRunHidden | kRunInProgramFolder), 0u);
    HANDLE f = CreateFileW(out.WStr(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    // One byte less than the buffer is read, so the text stays terminated for the comparison and
    // the failure message.
    char buffer[512] = {};
    DWORD got = 0;
    ReadFile(f, buffer, sizeof(buffer) - 1, &got, nullptr);
    CloseHandle(f);
    DeleteFileW(out.WStr());
    String system;
    FolderPathOfSystem().ToNarrow(system, 0);
    // The comparison stops at the length of the system path because cd adds a line end, and
    // ignores case because Windows paths do.
    EXPECT_EQ(_strnicmp(buffer, system.CStr(), system.Len()), 0) << buffer;
}

TEST(ShellOpen, EmptyNameIsInvalid) {
    EXPECT_FALSE(ShellOpen(L""));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
    EXPECT_FALSE(ShellOpen(L"C:\\no\\such\\document.kh", nullptr, nullptr, L"edit", SW_HIDE));
}

TEST(ErrorText, FixedAndSystemTexts) {
    EXPECT_EQ(ErrorText(0).WLen(), 0);
    // 86 and 1124 have fixed short texts that take the place of the system's own wording.
    EXPECT_TRUE(ErrorText(86).EqualsW(L"Incorrect password."));
    EXPECT_TRUE(ErrorText(1124).EqualsW(L"Unknown"));
    const String missing = ErrorText(ERROR_FILE_NOT_FOUND);
    EXPECT_GT(missing.WLen(), 0);
    EXPECT_FALSE(missing.EndsWithW(L"\n") || missing.EndsWithW(L" ") || missing.EndsWithW(L"."
                                                                                          L"\r\n"));
    // 0x80070002 is Win32 error 2, ERROR_FILE_NOT_FOUND, wrapped as an HRESULT, so both must give
    // the same text.
    EXPECT_TRUE(HResultText(static_cast<long>(0x80070002)).Equals(missing));
    EXPECT_TRUE(ErrorTextA(86).Equals("Incorrect password."));
}

TEST(ProcessTimes, OfThisProcess) {
    ProcessTimes times;
    // A null handle selects the calling process.
    ASSERT_TRUE(GetProcessTimesOf(nullptr, &times));
    EXPECT_TRUE(times.created.HasDate());
    EXPECT_GE(times.created.year, 2000);
    EXPECT_GE(times.userMs, 0);
}

TEST(Privileges, ShutdownPrivilegeToggles) {
    EXPECT_TRUE(SetPrivilege(L"SeShutdownPrivilege", true));
    EXPECT_TRUE(SetPrivilege(L"SeShutdownPrivilege", false));
    EXPECT_FALSE(SetPrivilege(L"SeNoSuchPrivilege", true));
    // 99 must be refused as a kind of shutdown. The privilege has been switched off again by this
    // point.
    EXPECT_FALSE(Shutdown(99, 0, 0));
}

TEST(SystemInfo, VersionBitAndRedirection) {
    const SystemVersion& v = GetSystemVersion();
    EXPECT_TRUE(v.IsNT());
    EXPECT_NE(SystemBit(), 0u);
    EXPECT_TRUE(SystemDisplayName(0).StartsWith("Windows "));
    BOOL wow = FALSE;
    // A 32-bit process runs under WOW64 exactly when Windows is 64-bit, so in a 32-bit build this
    // flag is the expected answer for the checks below.
    IsWow64Process(GetCurrentProcess(), &wow);
    EXPECT_EQ(Is64BitSystem(), wow != FALSE);
    EXPECT_EQ(SystemDisplayName(0).Contains(" x64"), wow != FALSE);

    // With redirection off, a 32-bit process sees the 64-bit System32.
    void* old = nullptr;
    const bool off = DisableFsRedirection(&old);
    EXPECT_EQ(off, wow != FALSE);
    if (off) {
        String kernel(FolderPathOfSystem());
        kernel.AppendW(L"\\kernel32.dll");
        EXPECT_EQ(MachineOf(kernel), IMAGE_FILE_MACHINE_AMD64);
        // The value stored by the disabling call is needed to restore redirection. The same path
        // then leads to the 32-bit kernel32.dll again, which shows that the state really changed.
        EXPECT_TRUE(RevertFsRedirection(old));
        EXPECT_EQ(MachineOf(kernel), IMAGE_FILE_MACHINE_I386);
    }
    {
        FsRedirectionOff scope;
        EXPECT_EQ(scope.active(), wow != FALSE);
    }
}

TEST(RestorePoint, ReportsWhyItCannotStart) {
    // The installer initialises OLE at start-up; COM security needs it.
    CoInitialize(nullptr);
    String error;
    EXPECT_TRUE(SetProcessComSecurity(&error)) << error.CStr();
    EXPECT_TRUE(SetProcessComSecurity(&error));  // a second call keeps the first
    String srclient = FolderPathOfSystem();
    srclient.AppendW(L"\\srclient.dll");
    // Some systems come without this library; its presence decides whether the fixed message is
    // expected.
    const bool present = GetFileAttributesW(srclient.WStr()) != INVALID_FILE_ATTRIBUTES;
    const bool ok = BeginRestorePoint(L"Keelhold test", &error);
    if (!present) {
        EXPECT_TRUE(error.EqualsW(L"System Restore is not present."));
    }
    // A restore point that was begun must be ended. After a failed begin there is nothing to end,
    // so the end call reports false and the begin call must have left a reason.
    if (ok) {
        EXPECT_TRUE(EndRestorePoint());
    } else {
        EXPECT_GT(error.WLen(), 0);
        EXPECT_FALSE(EndRestorePoint());
    }
    CoUninitialize();
}

TEST(ReadableMemory, Checks) {
    int value = 1;
    EXPECT_TRUE(IsReadableMemory(&value, sizeof(value)));
    // A length of zero counts as not readable, even at a valid address.
    EXPECT_FALSE(IsReadableMemory(&value, 0));
    EXPECT_FALSE(IsReadableMemory(nullptr, 4));
}

}  // namespace
