#pragma once

// The session values the install steps read and write, in one place: the
// steps read as their algorithms, and the session record's layout is known
// to this unit alone.

#include <stdint.h>

#include "base/fr_core.h"
#include "package/installer_package.h"
#include "package/settings.h"

const pkg::PackageSettings& Settings();

// What the settings decide for the installation once they are read: the
// shared folder's name, and System32 redirection off for a 64-bit product.
void AdoptSettingsIntoSession();
// The package as start-up opened it: header, settings, data area.
pkg::InstallerPackage& SessionInstaller();

bool AutomaticMode();
uint64_t& ProductFlags();
uint32_t& ProductFlags2();
bool HasProductFlag(uint64_t bit);
// ProductFlags 0x4000 (installing) or 0x0000200000000000 (uninstalling).
void SetRestartFlag(bool installing);

// Narrow forms are in the ANSI code page, paths in the narrow path form.
const String& ProductNameA();
// The product's key under the system's Uninstall key: the package's name for
// it, else the product name.
String UninstallKeyName();
const String& VersionA();
const String& OldVersionA();  // the earlier installation's DisplayVersion
const String& InstallDirA();
const String& InstallDirW();
const String& SharedDirA();
const String& UninstallDirA();
void SetInstallDir(const String& narrow);
void SetSharedDir(const String& narrow);
void SetUninstallDir(const String& narrow);
String UninstallDirFile(const char* name);  // narrow path of UninstallDir\name
String OwnFolderW();                        // the folder of this program

// The previous installation (its directory still exists: a reinstallation).
bool PreviousDirExists();
bool IsUpgrade();
bool IsSameVersion();
const String& PreviousStartMenuW();
String& StartMenuFolderW();

// The application-closing rules of the run: the package's, then only those
// kept for the uninstallation; in uninstall mode those of Uninstall.DAT.
Vector<pkg::AppClosingRule>& ClosingRules();
// The conditional deletions of the run.
Vector<pkg::FileDeletion>& SessionDeletions();

const String& RunAfterW();           // "/r:" program, empty when none
// A 64-bit product turns file-system redirection off while the settings are
// read; the platform checks report a failure, the exit steps restore it.
bool FileRedirectionDisabled();
void RestoreFileRedirection();

// Bytes the package needs on the installation drive; -1 until computed.
int64_t& RequiredSpaceBytes();
int64_t UninstallerImageSize();
int FileCount();
uint32_t PackageFileSize(int index);

// Language strings of the chosen language, placeholders replaced.
String LanguageString(int number);       // wide
String LanguageStringAnsi(int number);   // ANSI code page, "?" for the rest
// The same for a control that underlines access keys (pkg::StringTable::GetCaption).
String LanguageCaption(int number);

// "<product>", "<description>" and "<os>" replaced (wide text).
void ReplacePlaceholdersW(String& wide);

// Folder variables with the session's values, then the environment. The
// narrow form gives a narrow path (ANSI, or '|' + UTF-8 for the whole text);
// the W form takes a package text (ANSI or '|' + UTF-8) and gives UTF-16.
void ExpandSessionVariables(String& narrow);
String ExpandSessionVariablesW(const String& packageText);

// Windows of the session.
void* ModuleHandle();
void* BackgroundWindow();
void*& ProgressWindow();
void* LargeIcon();
void* SmallIcon();

// The summary page's choices (all false in automatic mode).
struct SummaryChoices {
    bool openFinishProgram = false;
    bool runFinishCommand = false;
    bool viewLog = false;
    bool openFinishDocument = false;
};
SummaryChoices SummaryPageChoices();
// The summary page's optional after-installation actions: any configured.
bool HasAfterInstallActions();
