#include "wizard/install_flow.h"

#include "apps/close_applications.h"
#include "install/platform_checks.h"
#include "install/sequence.h"
#include "package/session.h"
#include "package/session_values.h"
#include "records/install_log.h"
#include "ui/background_window.h"
#include "ui/final_notice.h"
#include "ui/progress_window.h"
#include "wizard/greeting_page.h"
#include "wizard/install_dir.h"
#include "wizard/language_page.h"
#include "wizard/password_page.h"
#include "wizard/previous_installation.h"
#include "wizard/single_instance.h"
#include "wizard/start_menu_page.h"
#include "wizard/summary_page.h"
#include "wizard/text_pages.h"

void RunInstallFlow() {
    AdoptSettingsIntoSession();
    // The window was made part-way through the settings: draw it complete.
    RedrawBackgroundWindow();
    SetSummaryPageHandler(ShowSummaryPage);
    ChooseLanguage();          // 1.
    CheckPlatform();           // 2.
    CheckMasterProduct();      // 3.
    EnsureSingleInstance();    // 4.
    LookUpPreviousInstallation();  // 5.
    ShowGreeting();            // 6.
    AskPassword();             // 7.
    ShowLicences();            // 8.
    ShowReadmes();             // 9.
    CloseApplicationsForInstallation();  // 10.
    DecideInstallDir();        // 11.
    DecideStartMenuFolder();   // 12.
    CreateProgressWindow();    // 13.
    OpenInstallLog();
    AppendLog(Session().settingsNotes);
    RunInstallSequence();
}
