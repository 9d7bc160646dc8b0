#pragma once

// The SET lines at the top of every batch: one per folder variable, so that
// batch commands can say %InstallDir%, %ProductName%, %OldVersionMajor% ...

#include "base/fr_core.h"

class FolderVariables;

// The 41 names in the order the lines are written.
extern const char* const kBatchVariableNames[41];

// The value of one of them (UTF-16); empty for a folder the system cannot
// supply.
String BatchVariableValueW(const FolderVariables& variables, int index);

// Appends SET "Name=value" CR LF for each, in order, to script (UTF-16).
void AppendBatchSetLines(String& script, const FolderVariables& variables);

// "C:" for a path that starts with a drive letter and a colon, else "".
String DriveOfW(const String& path);
// The first (index 0) or second piece of a version split at "." with empty
// pieces dropped; "" when there is no such piece.
String VersionPieceW(const String& version, int index);
