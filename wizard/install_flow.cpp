#include "wizard/install_flow.h"

#include "apps/close_applications.h"
#include "install/platform_checks.h"
#include "install/sequence.h"
#include "package/session_values.h"
#include "records/install_log.h"
#include "wizard/install_dir.h"
#include "ui/progress_window.h"
#include "wizard/previous_installation.h"
#include "wizard/single_instance.h"

namespace {

// The start-menu folder of the settings, placeholders replaced; an earlier
// installation's folder replaces it when its directory still exists.
void DecideStartMenuFolder() {
    if (PreviousDirExists() && !PreviousStartMenuW().IsEmpty()) {
        StartMenuFolderW() = PreviousStartMenuW();
        return;
    }
    StartMenuFolderW() = Settings().startMenuFolder;
    ReplacePlaceholdersW(StartMenuFolderW());
    // The start-menu page (interactive runs with ProductFlags 0x400000000).
}

}  // namespace

void RunInstallFlow() {
    AdoptSettingsIntoSession();
    // The language page runs before these checks when it applies.
    CheckPlatform();
    CheckMasterProduct();
    EnsureSingleInstance();
    LookUpPreviousInstallation();
    // Greeting, password, licence and readme pages.
    CloseApplicationsForInstallation();
    DecideInstallDir();
    DecideStartMenuFolder();
    CreateProgressWindow();
    OpenInstallLog();
    RunInstallSequence();
}
