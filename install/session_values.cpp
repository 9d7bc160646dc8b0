#include "install/session_values.h"

#include "base/path.h"
#include "base/sysinfo.h"
#include "package/folder_variables.h"
#include "package/session.h"

namespace {

// Both forms of a session path, kept together.
void SetPath(String& narrow, String& wide, const String& value) {
    narrow = value;
    wide = path::NarrowToWide(value);
}

}  // namespace

const pkg::PackageSettings& Settings() { return gSession.settings; }
const pkg::SetupPackage& SessionPackage() { return gSession.package; }

bool AutomaticMode() { return gSession.automaticMode; }
uint64_t& ProductFlags() { return gSession.settings.productFlags; }
uint32_t& ProductFlags2() { return gSession.ProductFlags2; }
bool HasProductFlag(uint64_t bit) { return (gSession.settings.productFlags & bit) != 0; }

const String& ProductNameA() { return gSession.ProductNameA; }
const String& VersionA() { return gSession.settings.productVersion; }
const String& InstallDirA() { return gSession.InstallDirA; }
const String& InstallDirW() { return gSession.InstallDir; }
const String& SharedDirA() { return gSession.SharedDirA; }
const String& UninstallDirA() { return gSession.UninstallDirA; }
void SetInstallDir(const String& narrow) { SetPath(gSession.InstallDirA, gSession.InstallDir, narrow); }
void SetSharedDir(const String& narrow) { SetPath(gSession.SharedDirA, gSession.SharedDir, narrow); }
void SetUninstallDir(const String& narrow) { SetPath(gSession.UninstallDirA, gSession.UninstallDir, narrow); }

bool PreviousDirExists() { return gSession.previousDirExists; }
const String& PreviousStartMenuW() { return gSession.previousStartMenu; }
String& StartMenuFolderW() { return gSession.startMenuFolder; }

const String& RunAfterW() { return gSession.runAfter; }
bool FileRedirectionDisabled() { return gSession.redirectionDisabled; }
void RestoreFileRedirection() {
    if (!gSession.redirectionDisabled) return;
    RevertFsRedirection(gSession.redirectionOldValue);
    gSession.redirectionDisabled = false;
}

int64_t& RequiredSpaceBytes() { return gSession.requiredSpace; }
int64_t UninstallerImageSize() { return gSession.uninstallerImageSize; }
int FileCount() { return gSession.package.header.fileCount; }
uint32_t PackageFileSize(int index) { return gSession.package.header.FileSize(index); }

String LanguageString(int number) { return gSession.settings.strings.Get(number, gSession.settings.languageIndex); }
String LanguageStringAnsi(int number) {
    return gSession.settings.strings.GetAnsi(number, gSession.settings.languageIndex);
}
void ReplacePlaceholdersW(String& wide) { gSession.settings.strings.ReplacePlaceholders(wide); }

void ExpandSessionVariables(String& narrow) {
    FolderVariables variables;
    variables.installDirW = gSession.InstallDir;
    variables.installDirA = gSession.InstallDirA;
    variables.productNameW = gSession.ProductName;
    variables.productNameA = gSession.ProductNameA;
    gSession.settings.productVersion.ToWide(variables.versionW);
    variables.versionA = gSession.settings.productVersion;
    variables.oldVersionW = gSession.OldVersion;
    variables.oldVersionA = gSession.OldVersionA;
    variables.sharedDirW = gSession.SharedDir;
    variables.sharedDirA = gSession.SharedDirA;
    variables.uninstallDirW = gSession.UninstallDir;
    variables.uninstallDirA = gSession.UninstallDirA;
    variables.startMenuFolderW = gSession.startMenuFolder;
    gSession.startMenuFolder.ToNarrow(variables.startMenuFolderA);
    variables.startMenuAllUsers = gSession.settings.shortcutMode == 1;
    variables.product64 = gSession.settings.bitness == 1;
    variables.Expand(narrow);
}

void* ModuleHandle() { return gSession.moduleHandle; }
void* BackgroundWindow() { return gSession.backgroundWindow; }
void*& ProgressWindow() { return gSession.progressWindow; }
void* LargeIcon() { return gSession.largeIcon; }
void* SmallIcon() { return gSession.smallIcon; }

const SummaryChoices& SummaryPageChoices() {
    static SummaryChoices none;
    return none;
}
