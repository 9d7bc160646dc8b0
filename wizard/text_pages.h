#pragma once

// The licence pages (each accepted or the installer ends through the cancel
// routine) and the readme pages, one per non-empty text of the package,
// followed by strings 63 and 64; none in automatic mode.
void ShowLicences();
void ShowReadmes();
