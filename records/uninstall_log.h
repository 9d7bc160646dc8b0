#pragma once

// The uninstallation's own log, for the scripts and deployment tools that
// run the uninstaller in automatic mode, where no message is shown:
// "<name> Uninstall.LOG" in the user's temporary folder, <name> being the
// name given with /u:. Each run replaces it and says how it ended, with its
// exit code and what failed or stayed. Install.LOG, in the uninstall folder,
// is not the place: that folder is what the run removes.

#include "base/fr_core.h"

struct UninstallLogReport {
    String productName;  // narrow: the product's display name, else the /u: name
    String installDir;   // ANSI; empty before the key was read
    int exitCode = 0;
    String outcome;      // one line: complete, incomplete, refused, not installed
    String failures;     // narrow: the FailureSummary or the refusal's message
};

// A line for the log's notes (something the run did without, say a window
// it could not make); CR LF is added.
void AddUninstallNote(const String& lineA);

// UTF-16 path of the log for the /u: name (characters a file name cannot
// hold become "_").
String UninstallLogPathW(const String& uninstallNameA);

// Deletes an earlier run's log, so that a run that ends without one (a
// cancel) is never mistaken for the one before it.
void DeleteUninstallLog(const String& uninstallNameA);

// Writes the log (created or truncated); false when it could not be written.
bool WriteUninstallLog(const String& uninstallNameA, const UninstallLogReport& report);
