#pragma once

// The decisions about the installation directory: the master product's
// directory, a directory named by a registry value, the earlier
// installation's, the choose-directory page, or the default.

#include "base/fr_core.h"

// Refuses (exit code 1) when the master product is missing; with the default
// directory "<master>" takes the master's installation folder.
void CheckMasterProduct();

// Settles InstallDir (both forms).
void DecideInstallDir();

// The default directory as the package gives it, possibly replaced by the
// master's directory.
String& DefaultDirectory();
