#include "uninstall/uninstall_progress.h"

#include "package/product_flags.h"

#include <windows.h>

#include "package/session.h"
#include "records/uninstall_log.h"
#include "ui/progress_window.h"

namespace {

constexpr uint32_t kUninstallProgressLayout = 2;  // "ProgressDlg3"
constexpr int kHeadingControl = 1035;
constexpr int kCaptionString = 55;
constexpr int kHeadingString = 71;
constexpr unsigned kPaceSleepMs = 50;
constexpr unsigned kFinalPaceMs = 600;

// Separate from the stage clock of the progress window: a path update restarts this one too.
DWORD gStepStart = 0;
bool gStepStarted = false;

bool HasFlag(uint64_t flag) { return Session().installer.settings.HasFlag(flag); }

String LanguageText(int id) { return Session().installer.settings.strings.Get(id, 0); }

void StartStep() {
    gStepStart = GetTickCount();
    gStepStarted = true;
}

}  // namespace

void OpenUninstallProgress() {
    if (!HasFlag(pkg::kFlagProgressWindow)) return;
    pkg::PackageSettings& settings = Session().installer.settings;
    settings.progressLayout = kUninstallProgressLayout;
    // Once removal has begun it runs to its end (the confirmation was the
    // moment to stop): half a removal leaves a product that neither works
    // nor uninstalls cleanly. The window's Cancel follows this bit.
    settings.productFlags |= pkg::kFlagNoCancelWhileInstalling;
    CreateProgressWindow();
    HWND window = (HWND)Session().progressWindow;
    if (!window) {
        AddUninstallNote(String("The progress window could not be created; the removal ran without it."));
        return;
    }
    SetWindowTextW(window, LanguageText(kCaptionString).WStr());
    SetDlgItemTextW(window, kHeadingControl, LanguageText(kHeadingString).WStr());
}

void CloseUninstallProgress() {
    if (!HasFlag(pkg::kFlagProgressWindow)) return;
    // Counted from the last status, not from now: one set 400 ms ago is held for about 200 ms
    // more.
    PaceStep(kFinalPaceMs);
    DestroyProgressWindow();
}

void UninstallStatus(int stringId) {
    SetProgressStatus(stringId);
    StartStep();
}

void UninstallStatusPath(const String& narrowPath) {
    if (HasFlag(pkg::kFlagHideFileNames)) return;
    SetProgressStatusText(narrowPath);
    StartStep();
}

void UninstallProgress(int percent) { SetProgressPercent(percent); }

void PaceStep(unsigned ms) {
    if (Session().automaticMode || !gStepStarted) return;
    // The unsigned difference survives a wrap of the tick count. A quit message ends the wait
    // early.
    while (GetTickCount() - gStepStart < ms) {
        if (ProcessPendingMessages()) return;
        Sleep(kPaceSleepMs);
    }
}
