#pragma once

// Deletion beyond the plain file and folder deletion of the base library:
// the package's conditional deletions, the clean-up of the system's list of
// operations pending until restart, and the removal of a whole folder tree.

#include "base/fr_core.h"
#include "base/datetime.h"
#include "package/settings.h"

// Condition kinds of a FileDeletion (its dateCondition); any other value
// means "always".
enum FileDeletionKind {
    kDeleteIfDateEquals = 1,    // value: a date, optionally with a time
    kDeleteIfDateOnOrAfter = 2,
    kDeleteIfDateOnOrBefore = 3,
    kDeleteIfSizeEquals = 4,    // value: a decimal size in bytes
    kDeleteIfSizeAtLeast = 5,
    kDeleteIfSizeAtMost = 6,
};

// FileDeletion flags.
constexpr uint32_t kDeleteOnlyAtRestart = 0x1;       // never now, always at the next restart
constexpr uint32_t kDeleteAtRestartOnFailure = 0x2;  // at the next restart when deleting now fails
constexpr uint32_t kDeleteDuringInstall = 0x4;
constexpr uint32_t kDeleteDuringUninstall = 0x8;

enum class DeletionMode { kInstall, kUninstall };

// Carries out the records that apply in mode (flag 0x4 when installing, 0x8
// when uninstalling), in list order. Patterns are expanded in place (folder
// variables) and taken relative to InstallDir. Installing writes log lines;
// uninstalling removes each record it carried out, so that a rewritten
// Uninstall.DAT keeps the others. An unreadable date condition is a damaged
// package (corrupt-package code 65).
void RunConditionalDeletions(Vector<pkg::FileDeletion>& records, DeletionMode mode);
// The same over the session's list.
void RunConditionalDeletions(DeletionMode mode);

// Whether a file of this size and last-write time (UTC) meets the record's
// condition. currentYear places two-digit years of date conditions. Sets
// *invalidDate (and returns false) when a date condition cannot be read.
bool DeletionConditionHolds(const pkg::FileDeletion& record, int64_t size, const FileDateTime& writeTimeUtc,
                            int currentYear, bool* invalidDate);

// Removes from "PendingFileRenameOperations" every pending move onto, and
// every pending deletion of, a path in paths (narrow paths, case ignored);
// the staged source of a removed move goes to the Recycle Bin. With log,
// each removal is written to the running log. The value is written back
// only when something was removed.
void CleanPendingOperations(const Vector<String>& paths, bool log);

// Deletes folder (UTF-16) with everything in it. Refuses drive roots, short
// paths and the system's own folders (Windows, System, Program Files, Common
// Files, the profile). options go to each file deletion; 0x400 also keeps
// the windows responsive. False when anything could not be removed, with the
// first failure's error code left as the last error.
bool RemoveTree(const String& folder, unsigned options);
