/*
 * Gives the install steps access to the global session through small functions, so they need not
 * know its layout. Several return references into the session: a write through one is seen by
 * later readers. The folder paths are kept in a narrow and a wide form and are changed through
 * setters that update both. ExpandSessionVariables gathers the current values anew on each call.
 */
#include "install/session_values.h"

#include "base/path.h"
#include "base/sysinfo.h"
#include "package/folder_variables.h"
#include "package/session.h"

namespace {

// Both forms of a session path, kept together.
void SetPath(String& narrow, String& wide, const String& value) {
    narrow = value;
    // The wide form is derived from the narrow one here; setting one alone would let narrow and
    // wide callers work on different folders.
    wide = path::NarrowToWide(value);
}

}  // namespace

pkg::InstallerPackage& SessionInstaller() { return gSession.installer; }
const pkg::PackageSettings& Settings() { return gSession.installer.settings; }

bool AutomaticMode() { return gSession.automaticMode; }
// Writable on purpose: DropUninstallOnRemovableTarget clears a bit through it, and HasProductFlag
// reads the same word.
uint64_t& ProductFlags() { return gSession.installer.settings.productFlags; }
// This word lives in the package header, not in the settings beside ProductFlags.
uint32_t& ProductFlags2() { return gSession.installer.package.header.productFlags2; }
// Given a mask of several bits, this is true as soon as one of them is set.
bool HasProductFlag(uint64_t bit) { return (gSession.installer.settings.productFlags & bit) != 0; }

const String& ProductNameA() { return gSession.ProductNameA; }
const String& VersionA() { return gSession.installer.settings.productVersion; }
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
    // The flag is cleared below, so a second call returns here and does not revert with a stale
    // value.
    if (!gSession.redirectionDisabled) return;
    RevertFsRedirection(gSession.redirectionOldValue);
    gSession.redirectionDisabled = false;
}

// Negative until the space is known; EnsureRequiredSpaceKnown fills it in through this reference.
int64_t& RequiredSpaceBytes() { return gSession.requiredSpace; }
int64_t UninstallerImageSize() { return gSession.uninstallerImageSize; }
int FileCount() { return gSession.installer.package.header.fileCount; }
uint32_t PackageFileSize(int index) { return gSession.installer.package.header.FileSize(index); }

// The language index is read on each call, so a language change affects the next string fetched.
String LanguageString(int number) { return gSession.installer.settings.strings.Get(number, gSession.installer.settings.languageIndex); }
String LanguageStringAnsi(int number) {
    return gSession.installer.settings.strings.GetAnsi(number, gSession.installer.settings.languageIndex);
}
void ReplacePlaceholdersW(String& wide) { gSession.installer.settings.strings.ReplacePlaceholders(wide); }

// Replaces the text in place. The result depends on when it is called: before the folder steps,
// the shared and uninstall folders may still lack their final paths.
void ExpandSessionVariables(String& narrow) {
    FolderVariables variables;
    variables.installDirW = gSession.InstallDir;
    variables.installDirA = gSession.InstallDirA;
    variables.productNameW = gSession.ProductName;
    variables.productNameA = gSession.ProductNameA;
    // The version is stored in narrow form, so its wide form is made here; for the Start menu
    // folder below it is the other way round.
    gSession.installer.settings.productVersion.ToWide(variables.versionW);
    variables.versionA = gSession.installer.settings.productVersion;
    variables.oldVersionW = gSession.OldVersion;
    variables.oldVersionA = gSession.OldVersionA;
    variables.sharedDirW = gSession.SharedDir;
    variables.sharedDirA = gSession.SharedDirA;
    variables.uninstallDirW = gSession.UninstallDir;
    variables.uninstallDirA = gSession.UninstallDirA;
    variables.startMenuFolderW = gSession.startMenuFolder;
    gSession.startMenuFolder.ToNarrow(variables.startMenuFolderA);
    // Shortcut mode 1 selects the all-users Start menu, and bitness 1 in the next line marks a
    // 64-bit product.
    variables.startMenuAllUsers = gSession.installer.settings.shortcutMode == 1;
    variables.product64 = gSession.installer.settings.bitness == 1;
    variables.Expand(narrow);
}

void* ModuleHandle() { return gSession.moduleHandle; }
void* BackgroundWindow() { return gSession.backgroundWindow; }
// A reference to the pointer itself, so that a caller can store or clear the window and not just
// read it.
void*& ProgressWindow() { return gSession.progressWindow; }
void* LargeIcon() { return gSession.largeIcon; }
void* SmallIcon() { return gSession.smallIcon; }

const SummaryChoices& SummaryPageChoices() {
    static SummaryChoices none;
    return none;
}
