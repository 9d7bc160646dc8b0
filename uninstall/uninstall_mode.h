#pragma once

// Uninstall mode (/u:"name"): find the product's uninstall key, restore the
// session from it and from Uninstall.DAT, ask, run the removal steps, and
// report. The program that runs is the copy the installation placed in the
// uninstall folder; it carries no package.

#include "base/fr_core.h"

// name: the /u: name (ANSI). True when the product was removed (the
// FailureSummary is empty at the end); false after a refusal or a failure.
// A No to the confirmation ends the process (exit code 1).
bool RunUninstall(const String& name);

// The program of the key's "UninstallString" as RunUninstall read it (empty
// before, or when the key held none): what the self-removal deletes.
const String& RegisteredUninstallerW();
