#pragma once

// The system's special folders. Each is found by a fixed chain of lookups
// (the shell's CSIDL function, the known-folder function, the "Shell Folders"
// or CurrentVersion registry values, an environment variable, a default); the
// first answer that is an absolute folder wins, and an empty result means that
// no lookup gave one. Results carry no trailing '\\' except a drive
// root ("C:\\"). Both functions are looked up by name, so the chain works on
// every Windows from the oldest on.

#include <windows.h>

#include "base/fr_core.h"

enum class SpecialFolder {
    CommonAppData,
    AppData,
    CommonFiles,   // by view
    ProgramFiles,  // by view
    CommonDesktop,
    Desktop,
    DevicePath,
    CommonDocuments,
    Documents,
    CommonFavorites,
    Favorites,
    Fonts,
    WebRoot,
    WebServer,
    Media,
    CommonStartMenu,
    CommonPrograms,
    Programs,
    StartMenu,
    CommonStartup,
    Startup,
    System,
    System32Bit,
    Profile,
    Temp,
    Windows,
};

// Views of the folders that exist per bitness. On a 32-bit system every view
// is the native one; on a 64-bit system kFolderView64IfAny is kFolderView64.
constexpr int kFolderView32 = 1;
constexpr int kFolderView64 = 2;
constexpr int kFolderViewNative = 3;
constexpr int kFolderView64IfAny = 4;

// The folder as UTF-16 text, and its narrow twin (ASCII as it is, anything
// else '|' + UTF-8). The view matters only for CommonFiles and ProgramFiles.
String FolderPath(SpecialFolder folder, int view = kFolderViewNative);
String FolderPathA(SpecialFolder folder, int view = kFolderViewNative);

// The boot drive's letter, upper case; 'C' when the system does not say.
wchar_t BootDriveLetter();

// Registry keys that other steps write under.
extern const wchar_t kFontsKeyNT[];      // Software\Microsoft\Windows NT\CurrentVersion\Fonts
extern const wchar_t kFontsKey9x[];      // Software\Microsoft\Windows\CurrentVersion\Fonts
extern const wchar_t kSharedDllsKey[];   // ...\CurrentVersion\SharedDLLs
extern const wchar_t kUninstallKey[];    // ...\CurrentVersion\Uninstall
extern const char kFontsKeyNTA[];
extern const char kFontsKey9xA[];
extern const char kSharedDllsKeyA[];
extern const char kUninstallKeyA[];

// The lookup steps, exposed for tests that take a source away.
namespace folders {
String FromCsidl(int csidl);
String FromKnownFolder(const GUID& id);
String FromShellFolders(bool common, const wchar_t* name);
String FromCurrentVersion(const wchar_t* name);
String FromEnvironment(const wchar_t* name);
// Trailing '\\' removed unless the text is a three-character drive root.
void TrimRegistryFolder(String* folder);
// Cuts the last part (after the last '\\') and the '\\' before it.
void RemoveLastPart(String* folder);
// An absolute folder ("X:\\...", "\\\\server\\..."): what every lookup must give
// to be taken; empty, relative and drive-only texts go on to the next one.
bool IsUsableFolder(const String& folder);
}  // namespace folders
