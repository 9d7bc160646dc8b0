#include "app/exit_routine.h"

#include <windows.h>

#include "base/message_pump.h"
#include "base/ole.h"
#include "crash/crash_filter.h"
#include "install/finish_steps.h"
#include "net/notification.h"
#include "package/exit_routine.h"
#include "package/session.h"
#include "records/install_log.h"
#include "system/firewall_exceptions.h"

namespace {

void DestroyProgressWindow(InstallSession& s) {
    if (!s.progressWindow) return;
    DestroyWindow(static_cast<HWND>(s.progressWindow));
    s.progressWindow = nullptr;
}

void DestroyBackgroundWindow(InstallSession& s) {
    if (!s.backgroundWindow) return;
    HWND window = static_cast<HWND>(s.backgroundWindow);
    ShowWindow(window, SW_MINIMIZE);
    DestroyWindow(window);
    s.backgroundWindow = nullptr;
}

[[noreturn]] void RunExitRoutine(int exitCode) {
    InstallSession& s = Session();
    WaitForCrashReport();  // before the windows go: the report's dialog may be owned by one
    DestroyProgressWindow(s);
    DestroyBackgroundWindow(s);
    PumpPendingMessages();
    CloseInstallLog(); // its temporary file goes with it
    if (!s.uninstallMode) RemoveEmptyRunFolders();
    WaitForNotificationRequest();  // no longer than its time limit
    RemoveInstallerFromFirewall();  // the entry that let the notification request out
    UninitializeOle();
    WaitForCrashReport();  // a fault while the routine ran
    ExitProcess(static_cast<UINT>(exitCode));
}

}  // namespace

void RegisterExitRoutine() { SetExitRoutine(RunExitRoutine); }
