#include "app/startup.h"

#include "app/crash_handler.h"
#include "app/exit_routine.h"

#include "base/app_name.h"
#include "base/message_display.h"
#include "base/ole.h"
#include "base/sysinfo.h"
#include "package/commandline.h"
#include "package/corrupt_report.h"
#include "package/exit_routine.h"
#include "package/installer_file_win32.h"
#include "package/product.h"
#include "package/product_flags.h"
#include "package/session.h"
#include "package/startup_settings.h"
#include "records/removal_list.h"
#include "actions/self_removal.h"
#include "net/notification.h"
#include "system/firewall_exceptions.h"
#include "ui/background_window.h"
#include "ui/message_boxes.h"
#include "uninstall/uninstall_mode.h"
#include "wizard/install_flow.h"

namespace {

void EnableTakeOwnershipPrivilege() {
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return;
    TOKEN_PRIVILEGES privileges = {};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (LookupPrivilegeValueW(nullptr, L"SeTakeOwnershipPrivilege", &privileges.Privileges[0].Luid))
        AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    CloseHandle(token);
}

// Icon resource 1 is loaded with the first window that shows it (LargeIcon()).
void LoadProgramIcons(InstallSession& s, HINSTANCE instance) { s.moduleHandle = instance; }

String ModulePath() {
    String path;
    for (DWORD size = MAX_PATH;; size *= 2) {
        path.SetLenW(int(size));
        DWORD n = GetModuleFileNameW(nullptr, path.WData(), size);
        if (n < size) {
            path.SetLenW(int(n));
            return path;
        }
    }
}

String SystemErrorText(DWORD error) {
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    String result(text ? text : L"");
    if (text) LocalFree(text);
    result.TrimW();
    return result;
}

void ParseProcessCommandLine(InstallSession& s) {
    String problem;
    if (!ParseCommandLine(CommandLineArguments(GetCommandLineW()), s, problem))
        ReportUsage(problem.WStr(), ModulePath().WStr());
}

void RefuseRelativeDirectory(const InstallSession& s) {
    String problem;
    if (!CheckCommandLineDirectory(s, problem)) ReportUsage(problem.WStr(), ModulePath().WStr());
}

// After a successful uninstallation: the notification request, let through
// the firewall first, and the self-removal batch.
void FinishUninstallation(InstallSession& s) {
    if (!UninstallNotificationAddress().IsEmpty()) AllowInstallerThroughFirewall();
    StartUninstallNotification();
    StartSelfRemoval(RegisteredUninstallerW());
}

[[noreturn]] void RunUninstallMode(InstallSession& s) {
    if (s.uninstallName.IsEmpty()) ReportUsage(kUsageProductNameRequired, ModulePath().WStr());
    UninstallResult result = RunUninstall(s.uninstallName);
    if (result == UninstallResult::kRemoved) FinishUninstallation(s);
    ExitInstaller(UninstallExitCode(result));
}

// The removal list of the uninstall data starts empty, with the set that
// keeps its folders unique sized at 40 buckets.
constexpr int kRemovalFolderBuckets = 40;

void OpenOwnFile(InstallSession& s) {
    s.ownPathW = ModulePath();
    HANDLE file = CreateFileW(s.ownPathW.WStr(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        FatalFormatW(L"Error code 1: The installer could not open itself.\r\nFilename: %s\r\nError #%d: %s",
                     s.ownPathW.WStr(), int(error), SystemErrorText(error).WStr());
    }
    s.ownFile = file;
}

void LoadPackage(InstallSession& s) {
    LARGE_INTEGER size = {};
    GetFileSizeEx(static_cast<HANDLE>(s.ownFile), &size);
    s.installerFileSize = size.QuadPart > 0x7FFFFFFF ? 0x7FFFFFFF : int32_t(size.QuadPart);
    // A runtime without a package ends here with the message that it only
    // installs and uninstalls.
    pkg::StartupSettingsObserver observer(s);  // acts at the fixed points of the reading
    observer.systemNameA = SystemDisplayName(0);
    observer.systemNameA.ToWide(observer.systemNameW);
    observer.afterBackgroundFields = [](InstallSession&) { CreateBackgroundWindow(); };
    pkg::LoadOwnPackage(s.installer, s.ownFile, &observer);
    s.ProductFlags2 = s.installer.ProductFlags2();
    // Systems before Server 2003 draw no image beside a button's caption.
    if (!GetSystemVersion().IsServer2003OrLater()) s.ProductFlags2 &= ~pkg::kFlags2ButtonGlyphs;
    pkg::PrepareRuntimeImage(s.installer);
    s.uninstallerImageSize = s.installer.runtimeImage.size;
}

// The pre-installation checks and wizard pages, then the progress window and
// the install sequence, which ends the process itself.
[[noreturn]] void RunInstallMode(InstallSession& s) { RunInstallFlow(); }

}  // namespace

void RunInstaller(HINSTANCE instance) {
    InstallSession& s = Session();
    RegisterExitRoutine();
    SetApplicationName(kBuilderNameA);           // 1. the builder's name for messages
    InstallDefaultFatalDisplays(kBuilderNameA);
    SetMessageDisplay(ShowMessage);
    InstallInstallerCrashHandler();              // 2.
    EnableTakeOwnershipPrivilege();              // 4. failure is ignored
    RegisterInstallerFatalHandler();             // 5.
    LoadProgramIcons(s, instance);               // 6.
    ParseProcessCommandLine(s);                  // 7.
    // 3., once the mode is known: an automatic run initialises OLE at its
    // first COM call instead (base/ole.h says what that spares).
    if (!s.automaticMode) InitializeOle();
    if (s.uninstallMode) RunUninstallMode(s);    // 8.
    RefuseRelativeDirectory(s);
    ResetRemovalList(kRemovalFolderBuckets);     // 9.
    OpenOwnFile(s);                              // 10.
    LoadPackage(s);                              // 11., 12.
    RunInstallMode(s);                           // 13., 14.
}
