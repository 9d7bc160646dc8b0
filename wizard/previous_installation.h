#pragma once

// What an earlier installation of the product left in its uninstall
// registration, and the package's rules against it: must uninstall first, no
// downgrade, the version question and the upgrade minimum.

// Reads the earlier installation's directory, version, shared files and
// start-menu folder (ProductFlags 0x4); notes whether the directory exists.
void LookUpPreviousInstallation();

// With an earlier installation whose directory exists, applies the rules in
// their order and takes over its directory. Returns false when there is none
// (the directory is decided as for a new installation); every refusal ends
// the installer with code 1.
bool TakeOverPreviousInstallation();
