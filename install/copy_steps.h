#pragma once

// Files the installer makes itself rather than taking from the data area: the
// background bitmap for the uninstaller (20), the readme and licence copies
// (21), the hidden reboot.dat marker (27); and the desktop refresh after the
// shortcuts (30).

void CopyBackgroundBitmap();
void CopyReadmesAndLicences();
void CreateRestartMarker();
void RefreshDesktop();
