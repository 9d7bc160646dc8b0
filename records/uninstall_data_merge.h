#pragma once

// A reinstallation or upgrade into the folder of an earlier installation
// replaces that installation's Uninstall.DAT. What the earlier one made and
// this run did not make again (a file, a folder, a registry value, an
// association, a firewall exception, a driver, an MSI package) would then
// never be removed: its records join this run's, each once.

#include "records/uninstall_data_text.h"

// Appends to content the records of earlier that content does not hold:
// removal entries (paths compared in upper-case UTF-16), associations (by
// extension, class and verb), the lines of [Firewall], [INF], [MSI] and
// [Registry], the registry-entry records and the created keys of [Created]
// (lines, ASCII case ignored).
// The strings, closing rules and deletions stay this run's.
void MergeEarlierInstallation(UninstallDataContent& content, const UninstallDataContent& earlier);
