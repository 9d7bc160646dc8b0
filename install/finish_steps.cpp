#include "install/finish_steps.h"

#include <windows.h>

#include "install/install_flags.h"
#include "package/exit.h"
#include "package/session.h"
#include "package/string_table.h"
#include "uninstall/install_log.h"

namespace {

// In automatic mode the restart happens without a question unless the
// package asks for the question there too.
bool DecideRestart() {
    if (!(gSession.ProductFlags & kRestartRequired)) return false;
    if (gSession.automaticMode && !(gSession.ProductFlags & kRestartQuestionInAutomaticMode)) return true;
    return QuestionYesNo(LanguageString(37), LanguageString(20));
}

void RemoveFolderIfEmpty(const String& folder) {
    if (!folder.IsEmpty()) RemoveDirectory(folder, 0);  // a folder that holds anything stays
}

void AppendToInstallLogFile(const String& text) {
    File log;
    if (log.Open(InstallLogPath(), kOpenAlways | kOpenAppend | kOpenShareRead) == 0) log.Write(text);
}

void LaunchRunAfterProgram() {
    String folder = PathFolderPart(gSession.runAfter);
    if (StartProcess(gSession.runAfter, folder)) return;
    String program;
    gSession.runAfter.ToNarrow(program);
    String text;
    text.AppendList("Failed to launch command: ", program.CStr(), "\r\n", SystemErrorTextA(GetLastError()).CStr(),
                    "\r\n", nullptr);
    AppendToInstallLogFile(text);
}

// The summary page's ticked actions, in their fixed order.
void RunSummaryActions() {
    if (gSession.summaryOpenFinishProgram) ShellOpen(ExpandedAgainstInstallDir(gSession.finishProgram));
    if (gSession.summaryRunFinishCommand) {
        String command = gSession.finishCommand;
        ExpandFolderVariables(command);
        if (!StartProcess(command, gSession.InstallDirA)) {
            String text;
            text.AppendList("Failed to launch app: ", command.CStr(), "\r\n",
                            SystemErrorTextA(GetLastError()).CStr(), "\r\n", nullptr);
            AppendToInstallLogFile(text);
        }
    }
    if (gSession.summaryViewLog) ViewInstallLog();
    if (gSession.summaryOpenFinishDocument) ShellOpen(ExpandedAgainstInstallDir(gSession.finishDocument));
}

}  // namespace

void FinishInstallation() {
    if (!gSession.runAfter.IsEmpty()) {
        String program;
        gSession.runAfter.ToNarrow(program);
        AppendLogFormat("Launch on exit: %s\r\n", program.CStr());
    }
    FinishInstallLog(String(FailureSummary()), gSession.previousDirExists, true);
}

void ExitAfterInstallation() {
    bool restart = DecideRestart();
    // 33.2: the installation-exit batch (batch runner).
    RemoveFolderIfEmpty(gSession.SharedDirA);
    RemoveFolderIfEmpty(gSession.UninstallDirA);
    RemoveFolderIfEmpty(gSession.InstallDirA);
    if (gSession.redirectionDisabled) RevertFileSystemRedirection();
    if (restart) {
        RestartForInstallation();
    } else {
        SetCurrentDirectoryW(gSession.InstallDir.WStr());
        if (!RunFailed() && !gSession.runAfter.IsEmpty()) LaunchRunAfterProgram();
        RunSummaryActions();
    }
    ExitRoutine(1);
}
