#include "package/session_glue.h"

#include "package/product_flags.h"

#include "base/path.h"
#include "package/session_folder_variables.h"
#include "package/session.h"

bool GlueAutomaticMode() { return Session().automaticMode; }

String GlueInstallDirW() { return Session().InstallDirW; }

// The progress dialog takes precedence while it exists. The result is null when neither window is
// there.
HWND GlueOwnerWindow() {
    if (Session().progressWindow) return (HWND)Session().progressWindow;
    return (HWND)Session().backgroundWindow;
}

Vector<pkg::FileDeletion>& GlueSessionDeletions() { return Session().installer.settings.deletions; }

void GlueSetRestartFlag(bool installing) {
    Session().installer.settings.productFlags |= installing ? pkg::kFlagRestartRequired : pkg::kFlagRestartAfterUninstall;
}

// Returns as soon as the queue is empty instead of waiting for a message, so a long step can call
// it between pieces of work.
void GluePumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// One static object is refilled on every call, so a reference kept from an earlier call shows the
// new values too. Copy it to keep the old ones.
const FolderVariables& GlueFolderVariables() {
    static FolderVariables variables;
    variables = SessionFolderVariables();
    return variables;
}

uint64_t GlueProductFlags() { return Session().installer.settings.productFlags; }
void GlueClearProductFlags(uint64_t bits) { Session().installer.settings.productFlags &= ~bits; }
uint32_t GlueProductFlags2() { return Session().ProductFlags2; }
String GlueProductNameA() { return Session().ProductNameA; }
String GlueInstallDirA() { return Session().InstallDirA; }
String GlueVersionA() { return Session().installer.settings.productVersion; }
String GlueOldVersionA() { return Session().OldVersionA; }

String GlueUninstallDirFile(const char* name) { return path::Join(Session().UninstallDirA, String(name)); }

String GlueLanguageStringAnsi(int number) {
    return Session().installer.settings.strings.GetAnsi(number, Session().installer.settings.languageIndex);
}

String GlueLanguageStringW(int number) {
    return Session().installer.settings.strings.Get(number, Session().installer.settings.languageIndex);
}


// Tells whether the settings name an action, not whether the user chose it on the summary page.
bool GlueHasAfterInstallActions() {
    const pkg::PackageSettings& s = Session().installer.settings;
    return !s.finishProgram.IsEmpty() || !s.finishCommand.IsEmpty() || !s.finishDocument.IsEmpty();
}

bool GlueIsUpgrade() { return Session().upgrade; }
// Looks at the directory alone and not at the version.
bool GlueIsReinstallation() { return Session().previousDirExists; }
bool GlueIsSameVersion() { return Session().sameVersion; }
