#pragma once

// The choose-directory page and its loop: the page shows InstallDir, the
// typed text becomes InstallDir and must pass every directory check, or the
// page comes again. Cancel ends the installer through the cancel routine.
void ChooseInstallDirectory();
