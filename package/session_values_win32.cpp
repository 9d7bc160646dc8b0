#include "package/session_values.h"

#include <windows.h>

#include "base/path.h"
#include "base/sysinfo.h"
#include "package/folder_variables.h"
#include "package/product_flags.h"
#include "package/session.h"
#include "package/session_folder_variables.h"

namespace {

// Both forms of a session path, kept together.
void SetPath(String& narrow, String& wide, const String& value) {
    narrow = value;
    // Derived from the narrow form, so callers cannot supply two paths that disagree.
    wide = path::NarrowToWide(value);
}

// The same object as Settings(), without const, for the accessors that return writable references.
pkg::PackageSettings& MutableSettings() { return Session().installer.settings; }

}  // namespace

pkg::InstallerPackage& SessionInstaller() { return Session().installer; }
const pkg::PackageSettings& Settings() { return Session().installer.settings; }

void AdoptSettingsIntoSession() {
    InstallSession& s = Session();
    // A shared folder that is already set wins, so a repeated call does not overwrite it.
    if (s.SharedDirA.IsEmpty()) SetSharedDir(Settings().sharedFolder);
    // Disabling twice would replace the saved old value that the restore needs. If the call fails,
    // the flag stays false and there is nothing to restore.
    if (Settings().bitness == 1 && !s.redirectionDisabled) {
        s.redirectionDisabled = DisableFsRedirection(&s.redirectionOldValue);
    }
}

bool AutomaticMode() { return Session().automaticMode; }
uint64_t& ProductFlags() { return MutableSettings().productFlags; }
uint32_t& ProductFlags2() { return Session().ProductFlags2; }
bool HasProductFlag(uint64_t bit) { return (Settings().productFlags & bit) != 0; }
void SetRestartFlag(bool installing) {
    ProductFlags() |= installing ? pkg::kFlagRestartRequired : pkg::kFlagRestartAfterUninstall;
}

const String& ProductNameA() { return Session().ProductNameA; }
String UninstallKeyName() {
    return Settings().uninstallKeyName.IsEmpty() ? Session().ProductNameA : Settings().uninstallKeyName;
}
const String& VersionA() { return Settings().productVersion; }
const String& OldVersionA() { return Session().OldVersionA; }
const String& InstallDirA() { return Session().InstallDirA; }
const String& InstallDirW() { return Session().InstallDirW; }
const String& SharedDirA() { return Session().SharedDirA; }
const String& UninstallDirA() { return Session().UninstallDirA; }
void SetInstallDir(const String& narrow) { SetPath(Session().InstallDirA, Session().InstallDirW, narrow); }
void SetSharedDir(const String& narrow) { SetPath(Session().SharedDirA, Session().SharedDirW, narrow); }
void SetUninstallDir(const String& narrow) { SetPath(Session().UninstallDirA, Session().UninstallDirW, narrow); }
String UninstallDirFile(const char* name) { return path::Join(Session().UninstallDirA, String(name)); }

bool PreviousDirExists() { return Session().previousDirExists; }
bool IsUpgrade() { return Session().upgrade; }
bool IsSameVersion() { return Session().sameVersion; }
const String& PreviousStartMenuW() { return Session().previousStartMenuW; }
String& StartMenuFolderW() { return Session().startMenuFolderW; }
Vector<pkg::AppClosingRule>& ClosingRules() { return MutableSettings().closingRules; }
Vector<pkg::FileDeletion>& SessionDeletions() { return MutableSettings().deletions; }

const String& RunAfterW() { return Session().runAfterW; }
bool FileRedirectionDisabled() { return Session().redirectionDisabled; }
void RestoreFileRedirection() {
    InstallSession& s = Session();
    // Makes a second call harmless, and skips the revert when redirection was not turned off.
    if (!s.redirectionDisabled) return;
    RevertFsRedirection(s.redirectionOldValue);
    s.redirectionDisabled = false;
}

int64_t& RequiredSpaceBytes() { return Session().requiredSpace; }
int64_t UninstallerImageSize() { return Session().uninstallerImageSize; }
int FileCount() { return Session().installer.FileCount(); }
uint32_t PackageFileSize(int index) { return Session().installer.package.header.FileSize(index); }

String LanguageString(int number) { return Settings().strings.Get(number, Settings().languageIndex); }
String LanguageStringAnsi(int number) { return Settings().strings.GetAnsi(number, Settings().languageIndex); }
String LanguageCaption(int number) { return Settings().strings.GetCaption(number, Settings().languageIndex); }
void ReplacePlaceholdersW(String& wide) { Settings().strings.ReplacePlaceholders(wide); }

// The variables are built for this one call, so directories changed since the last one are taken
// into account.
void ExpandSessionVariables(String& narrow) { SessionFolderVariables().Expand(narrow); }

String ExpandSessionVariablesW(const String& packageText) {
    String wide = path::NarrowToWide(packageText);
    SessionFolderVariables().ExpandW(wide);
    return wide;
}

void* ModuleHandle() { return Session().moduleHandle; }
void* BackgroundWindow() { return Session().backgroundWindow; }
void*& ProgressWindow() { return Session().progressWindow; }
namespace {

void LoadIconsOnce() {
    InstallSession& s = Session();
    if (s.iconsLoaded) return;
    s.iconsLoaded = true;
    bool fromFile = !s.iconFileW.IsEmpty();
    HINSTANCE module = fromFile ? nullptr : (HINSTANCE)s.moduleHandle;
    const wchar_t* name = fromFile ? (const wchar_t*)s.iconFileW.WStr() : MAKEINTRESOURCEW(1);
    UINT flags = fromFile ? LR_LOADFROMFILE : LR_DEFAULTCOLOR;
    s.largeIcon = LoadImageW(module, name, IMAGE_ICON, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), flags);
    s.smallIcon =
        LoadImageW(module, name, IMAGE_ICON, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), flags);
}

}  // namespace

void* LargeIcon() {
    LoadIconsOnce();
    return Session().largeIcon;
}

void* SmallIcon() {
    LoadIconsOnce();
    return Session().smallIcon;
}

// Returns a copy: choices made in the session afterwards do not show in it.
SummaryChoices SummaryPageChoices() {
    const InstallSession& s = Session();
    SummaryChoices choices;
    choices.openFinishProgram = s.finishProgramChosen;
    choices.runFinishCommand = s.finishCommandChosen;
    choices.viewLog = s.viewLogChosen;
    choices.openFinishDocument = s.finishDocumentChosen;
    return choices;
}

bool HasAfterInstallActions() {
    const pkg::PackageSettings& s = Settings();
    return !s.finishProgram.IsEmpty() || !s.finishCommand.IsEmpty() || !s.finishDocument.IsEmpty();
}
