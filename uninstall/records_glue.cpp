/*
 * Gives access to single values of the global session through free functions that read it at the
 * moment of the call. Strings and flags come back as copies, while the deletion list and the
 * folder variables are references into the session itself. Flag changes go to that same session,
 * so the next read of the flags sees them.
 */
#include "uninstall/records_glue.h"

#include "base/path.h"
#include "package/folder_variables.h"
#include "package/session.h"
#include "uninstall/package_batches.h"

namespace {

constexpr uint64_t kRestartAfterInstall = 0x4000;
constexpr uint64_t kRestartAfterUninstall = 0x0000200000000000ull;

}  // namespace

bool GlueAutomaticMode() { return gSession.automaticMode; }

String GlueInstallDirW() { return gSession.InstallDir; }

// Null when neither window exists, which Windows takes as no owner.
HWND GlueOwnerWindow() {
    if (gSession.progressWindow) return (HWND)gSession.progressWindow;
    return (HWND)gSession.backgroundWindow;
}

// The reference is writable: what a caller adds or removes stays in the session.
Vector<pkg::FileDeletion>& GlueSessionDeletions() { return gSession.settings.deletions; }

// The bit is only ever added, so repeated calls change nothing and the other flags are kept.
void GlueSetRestartFlag(bool installing) {
    gSession.ProductFlags |= installing ? kRestartAfterInstall : kRestartAfterUninstall;
}

// Returns as soon as the queue is empty. Messages go straight to their windows, without the dialog
// keyboard handling that ProcessPendingMessages adds.
void GluePumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

const FolderVariables& GlueFolderVariables() { return gSession.folderVariables; }

uint64_t GlueProductFlags() { return gSession.ProductFlags; }
void GlueClearProductFlags(uint64_t bits) { gSession.ProductFlags &= ~bits; }
uint32_t GlueProductFlags2() { return gSession.ProductFlags2; }
String GlueProductNameA() { return gSession.ProductNameA; }
String GlueInstallDirA() { return gSession.InstallDirA; }
String GlueVersionA() { return gSession.VersionA; }
String GlueOldVersionA() { return gSession.OldVersionA; }

String GlueUninstallDirFile(const char* name) { return path::Join(gSession.UninstallDirA, String(name)); }

String GlueLanguageStringAnsi(int number) {
    return gSession.settings.strings.GetAnsi(number, gSession.languageIndex);
}

String GlueLanguageStringW(int number) { return gSession.settings.strings.Get(number, gSession.languageIndex); }

String GlueOwnFolderW() { return path::FolderW(gSession.ownPath); }

bool GlueHasAfterInstallActions() {
    const pkg::PackageSettings& s = gSession.settings;
    return !s.finishProgram.IsEmpty() || !s.finishCommand.IsEmpty() || !s.finishDocument.IsEmpty();
}

String GlueBatchText(BatchKind kind) {
    const pkg::PackageSettings& s = gSession.settings;
    switch (kind) {
    case BatchKind::kPreInstallation: return s.preInstallBatch;
    case BatchKind::kUpgrade: return s.upgradeBatch;
    case BatchKind::kReinstallation: return s.reinstallBatch;
    case BatchKind::kPostInstallation: return s.postInstallBatch;
    case BatchKind::kInstallationExit: return s.installExitBatch;
    case BatchKind::kUninstallBeforeRemoval: return s.uninstallBatch1;
    case BatchKind::kUninstallAfterRemoval: return s.uninstallBatch2;
    }
    return String();
}

// Numbers count from 1 and the array from 0: 3 reads element 2, while 0 or 4 gives an empty string
// without touching the array.
String GlueBatchAddition(int number) {
    return number >= 1 && number <= 3 ? gSession.batchAdditions[number - 1] : String();
}

bool GlueIsUpgrade() { return gSession.upgrade; }
bool GlueIsReinstallation() { return gSession.previousDirExists; }
bool GlueIsSameVersion() { return gSession.sameVersion; }
