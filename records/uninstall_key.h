#pragma once

// The product's uninstall key: the entry in the system's list of installed
// programs, and the uninstaller's memory of every setting it needs without
// the package. This unit owns the value names, types and formats; uninstall
// mode reads them back.

#include "base/fr_core.h"
#include "package/settings.h"

extern const wchar_t kUninstallKeyRoot[]; // under HKEY_LOCAL_MACHINE

// What the run adds to the package's settings.
struct UninstallKeyInputs {
    String keyName;          // narrow: the package's key name, else the product name
    String uninstallerPathW; // UninstallDir + uninstaller file name
    String installSourceW;   // the running installer
    String productNameA;
    String versionA;
    String productIconPathW; // product.ico when it was written, else empty
    String startMenuFolderW;
    String sharedDirA;
    String fontsA;           // "\"name\" \"file\" " per font
    String sharedFilesA;     // "\"path<marker>\"" joined by ";"
    String displayTitleW;    // the display title, or the default title
    String installDirW;
    String installDate;      // "m/d/y h:ii:ssap" local time
    uint64_t productFlags = 0;
    uint32_t productFlags2 = 0;
    uint64_t requiredSpace = 0; // bytes
    // Expands folder variables in a UTF-16 text (custom values); may be null.
    void (*expandVariables)(String& wide) = nullptr;
};

// "\"path\" /u:\"name\"" and the quiet form "\"path\" /a /u:\"name\"".
String UninstallStringW(const UninstallKeyInputs& in);
String QuietUninstallStringW(const UninstallKeyInputs& in);
// The program of such a command: the text inside its leading quotes; empty
// when the command does not begin with a quoted path.
String UninstallerOfCommandW(const String& commandW);

// Opens or creates the key and writes every value in its order. Custom-value
// failures are appended to failures; the result is whether the key opened
// and "UninstallString" reads back exactly as written (else *errorText holds
// the system error text when one was seen).
bool WriteUninstallKey(const pkg::PackageSettings& settings, const UninstallKeyInputs& in,
                       String& failures, String* errorText);
