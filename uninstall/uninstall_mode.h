#pragma once

// Uninstall mode (/u:"name"): find the product's uninstall key, restore the
// session from it and from Uninstall.DAT, ask, run the removal steps, and
// report. The program that runs is the copy the installation placed in the
// uninstall folder; it carries no package.

#include "base/fr_core.h"

// How an uninstallation ended. Each gives the process its exit code, so
// that a script running the uninstaller in automatic mode can tell.
enum class UninstallResult {
    kRemoved,       // 0: everything recorded is gone, the uninstall entry too
    kNotInstalled,  // 0: there is no uninstall entry of that name
    kIncomplete,    // 2: something stayed (the FailureSummary says what); the
                    //    entry and the uninstaller remain for another run
    kRefused,       // 3: nothing was removed: no access to the entry, or the
                    //    entry or Uninstall.DAT cannot be read
};
constexpr int kExitUninstallIncomplete = 2;
constexpr int kExitUninstallRefused = 3;
int UninstallExitCode(UninstallResult result);

// name: the /u: name (ANSI). Writes the uninstallation's log (its outcome and
// exit code, what failed) in the user's temporary folder. A No to the
// confirmation ends the process (exit code 1) without one.
UninstallResult RunUninstall(const String& name);

// The program of the key's "UninstallString" as RunUninstall read it (empty
// before, or when the key held none): what the self-removal deletes.
const String& RegisteredUninstallerW();
