#pragma once

// Step 26 of the install sequence: the uninstaller program in the uninstall
// folder, product.ico, and the product's uninstall key; and, in step 17,
// uninstall.ico for the uninstaller shortcuts.

// Only with ProductFlags 0x4. Failures go to the FailureSummary.
void RegisterUninstaller();

// Writes the package's uninstaller icon as UninstallDir\uninstall.ico and
// records it for removal; a failure is logged. Nothing without icon bytes.
void WriteUninstallerIconFile();
