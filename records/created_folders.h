#pragma once

// The folders this run created. Clean-up at exit and the removal list act
// only on these: a folder that was there before the run is the user's or
// another product's, however empty it is.

#include "base/fr_core.h"

// Creates folder with its missing parents (as dir::Create) and notes each
// folder it made. True when the folder exists afterwards.
bool CreateFolderNoting(const String& folder);

// Whether this run made folder (narrow path; case and a trailing backslash
// do not matter).
bool CreatedThisRun(const String& folder);

// Puts folder and those of its parents that this run created into the
// removal list, nearest first, stopping at stopAt (not recorded) and at the
// first folder that was there before.
void RecordCreatedChain(const String& folder, const String& stopAt);
