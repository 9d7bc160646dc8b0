#include "uninstall/uninstall_progress.h"

#include <windows.h>

#include "package/session.h"
#include "wizard/progress_window.h"

namespace {

constexpr uint64_t kShowProgressWindow = 0x0008000000000000ULL;
constexpr uint64_t kHideFileNames = 0x0002000000000000ULL;
constexpr uint32_t kUninstallProgressLayout = 2;  // "ProgressDlg3"
constexpr int kHeadingControl = 1035;
constexpr uint64_t kNoCancelInProgressWindow = 0x200000;
constexpr int kCaptionString = 55;
constexpr int kHeadingString = 71;
constexpr unsigned kPaceSleepMs = 50;
constexpr unsigned kFinalPaceMs = 600;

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
    if (!HasFlag(kShowProgressWindow)) return;
    pkg::PackageSettings& settings = Session().installer.settings;
    settings.progressLayout = kUninstallProgressLayout;
    // Once removal has begun it runs to its end (the confirmation was the
    // moment to stop): half a removal leaves a product that neither works
    // nor uninstalls cleanly. The window's Cancel follows this bit.
    settings.productFlags |= kNoCancelInProgressWindow;
    CreateProgressWindow();
    HWND window = (HWND)Session().progressWindow;
    if (!window) return;
    SetWindowTextW(window, LanguageText(kCaptionString).WStr());
    SetDlgItemTextW(window, kHeadingControl, LanguageText(kHeadingString).WStr());
}

void CloseUninstallProgress() {
    if (!HasFlag(kShowProgressWindow)) return;
    PaceStep(kFinalPaceMs);
    DestroyProgressWindow();
}

void UninstallStatus(int stringId) {
    SetProgressStatus(stringId);
    StartStep();
}

void UninstallStatusPath(const String& narrowPath) {
    if (HasFlag(kHideFileNames)) return;
    SetProgressStatusText(narrowPath);
    StartStep();
}

void UninstallProgress(int percent) { SetProgressPercent(percent); }

void PaceStep(unsigned ms) {
    if (Session().automaticMode || !gStepStarted) return;
    while (GetTickCount() - gStepStart < ms) {
        if (ProcessPendingMessages()) return;
        Sleep(kPaceSleepMs);
    }
}
