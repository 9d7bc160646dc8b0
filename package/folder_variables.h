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

    // Session values. Both forms expand from these: narrow text goes through
    // UTF-16, so that a folder the ANSI code page cannot hold stays whole.
    String installDirW;
    String productNameW;
    String versionW;
    String oldVersionW;
    String sharedDirW;
    String uninstallDirW;
    String startMenuFolderW;        // the start-menu folder setting
    bool startMenuAllUsers = false;  // shortcut mode 1
    bool product64 = false;          // the package's bitness is 64
    String installerPathW;           // empty: this program's own file

    // Narrow text is ANSI or a narrow path ('|' + UTF-8); the result is ANSI
    // when the code page holds it, else the '|' form of the whole text.
    void Expand(String& text) const;
    void ExpandW(String& text) const;  // UTF-16 text

    // The current value of variable `index` (0-based, table order).
    String ValueW(int index) const;
};

// The environment step alone: %NAME% of the process environment, into at
// most 31,999 characters; text that would not fit is left as it is.
bool ExpandEnvironmentW(String& text);
