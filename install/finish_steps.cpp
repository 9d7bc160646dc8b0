#include "install/finish_steps.h"

#include <windows.h>

#include "base/error_text.h"
#include "base/file.h"
#include "base/file_ops.h"
#include "base/path.h"
#include "base/process.h"
#include "base/sysinfo.h"

#include "package/product_flags.h"
#include "package/session_values.h"
#include "package/exit_routine.h"
#include "records/created_folders.h"
#include "records/install_log.h"
#include "actions/package_batches.h"
#include "ui/message_boxes.h"

namespace {

// SHTDN_REASON_MAJOR_APPLICATION | SHTDN_REASON_MINOR_INSTALLATION | planned.
constexpr DWORD kInstallationRestartReason = 0x80040002;

// In automatic mode the restart happens without a question unless the
// package asks for the question there too.
bool DecideRestart() {
    if (!HasProductFlag(pkg::kFlagRestartRequired)) return false;
    // With the restart bit set, automatic mode returns true here; with the question bit set as
    // well, it falls through to the question, as an interactive run does.
    if (AutomaticMode() && !HasProductFlag(pkg::kFlagRestartQuestionInAutomaticMode)) return true;
    return QuestionYesNo(LanguageString(37), LanguageString(20));
}

// Only a folder this run made, and only while it holds nothing at all: a
// folder that was there before, or a desktop.ini the package put in one,
// is not the exit's to take.
void RemoveFolderIfMadeAndEmpty(const String& folder) {
    if (!folder.IsEmpty() && path::IsAbsolute(folder) && CreatedThisRun(folder))
        dir::Remove(folder, kRemoveDirKeepShellFiles);
}

// After the finishing step the running log is gone: late failures go
// straight to Install.LOG.
void AppendToInstallLogFile(const String& text) {
    File log;
    // Open returns 0 on success. If the log cannot be opened, the text is dropped and the exit
    // goes on.
    if (log.Open(InstallLogPath(), kOpenAlways | kOpenAppend | kOpenShareRead) == 0) log.Write(text);
}

void ReportLaunchFailure(const char* what, const String& command) {
    String text;
    text.AppendList(what, command.CStr(), "\r\n", ErrorTextA(GetLastError()).CStr(), "\r\n", nullptr);
    AppendToInstallLogFile(text);
}

void LaunchRunAfterProgram() {
    // The program starts in its own folder; a command without a folder part passes null instead.
    String folder = path::FolderW(RunAfterW());
    if (RunProgram(RunAfterW().WStr(), 0, folder.IsEmpty() ? nullptr : folder.WStr()) != kRunFailed) return;
    String program;
    RunAfterW().ToNarrow(program);
    ReportLaunchFailure("Failed to launch command: ", program);
}

// In UTF-16 to the end: a folder the ANSI code page cannot hold still reaches
// the program.
String ExpandedAgainstInstallDirW(const String& setting) {
    String text = ExpandSessionVariablesW(setting), full;
    return path::CompleteW(text, InstallDirW(), full) ? full : text;
}

// The summary page's ticked actions, in their fixed order.
void RunSummaryActions() {
    SummaryChoices choices = SummaryPageChoices();
    if (choices.openFinishProgram) ShellOpen(ExpandedAgainstInstallDirW(Settings().finishProgram).WStr());
    if (choices.runFinishCommand) {
        String command = ExpandSessionVariablesW(Settings().finishCommand);
        if (RunProgram(command.WStr(), 0, InstallDirW().WStr()) == kRunFailed) {
            ReportLaunchFailure("Failed to launch app: ", path::WideToNarrow(command));
        }
    }
    if (choices.viewLog) ViewInstallLog();
    if (choices.openFinishDocument) ShellOpen(ExpandedAgainstInstallDirW(Settings().finishDocument).WStr());
}

}  // namespace

void RemoveEmptyRunFolders() {
    RemoveFolderIfMadeAndEmpty(SharedDirA());
    RemoveFolderIfMadeAndEmpty(UninstallDirA());
    RemoveFolderIfMadeAndEmpty(InstallDirA());
}

void FinishInstallation() {
    if (!RunAfterW().IsEmpty()) {
        String program;
        RunAfterW().ToNarrow(program);
        AppendLogFormat("Launch on exit: %s\r\n", program.CStr());
    }
    FinishInstallLog(String(FailureSummary()), PreviousDirExists(), true);
}

void ExitAfterInstallation() {
    // The question is asked before the exit batch and the clean-up, but the answer is acted on
    // after them.
    bool restart = DecideRestart();
    RunInstallationExitBatch();
    RemoveEmptyRunFolders();
    RestoreFileRedirection();
    // A restart skips the run-after program and the summary actions alike.
    if (restart) {
        Shutdown(kRestart, 0, kInstallationRestartReason);
    } else {
        dir::SetCurrentW(InstallDirW());
        // A failed run suppresses the run-after program but not the summary actions.
        if (!RunFailed() && !RunAfterW().IsEmpty()) LaunchRunAfterProgram();
        RunSummaryActions();
    }
    ExitInstaller(1);
}
