#pragma once

// Texts of the package name folders by variables ("%InstallDir%\\bin",
// "%AppDataDir%\\Vendor"). FolderVariables replaces the 43 variables, in
// table order and ignoring case, then expands the process environment's
// variables once. Values are fetched on every call; only the session's
// values are held here, in both forms, and the caller keeps them current.

#include "base/fr_core.h"

class FolderVariables {
public:
    static constexpr int kCount = 43;
    static const char* const kNames[kCount];  // "%AppDataAllDir%" ... "%WinDir%"

    // Session values, wide (W) and narrow (A; paths in the narrow path form).
    String installDirW, installDirA;
    String productNameW, productNameA;
    String versionW, versionA;
    String oldVersionW, oldVersionA;
    String sharedDirW, sharedDirA;
    String uninstallDirW, uninstallDirA;
    String startMenuFolderW, startMenuFolderA;  // the start-menu folder setting
    bool startMenuAllUsers = false;             // shortcut mode 1
    bool product64 = false;                     // the package's bitness is 64
    String installerPathW;                      // empty: this program's own file

    void Expand(String& text) const;   // narrow text
    void ExpandW(String& text) const;  // UTF-16 text

    // The current value of variable `index` (0-based, table order).
    String ValueW(int index) const;
    String ValueA(int index) const;
};

// The environment step alone: %NAME% of the process environment, into at
// most 31,999 characters; text that would not fit is left as it is.
bool ExpandEnvironmentW(String& text);
bool ExpandEnvironmentA(String& text);  // narrow path form in and out
