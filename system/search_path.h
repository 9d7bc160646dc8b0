#pragma once

// The installation folder in the system search path (ProductFlags 0x1000):
// added at installation, removed at uninstallation. No message is sent to
// running programs; new processes see the change.

#include "base/fr_core.h"

// Edits pathW (the "Path" value, UTF-16) for folderW; true when it changed.
// An entry counts only as a whole entry between ";" separators, compared
// ignoring case.
bool EditSearchPath(String& pathW, const String& folderW, bool remove);

// Reads, edits and writes back the system's "Path" (as REG_EXPAND_SZ).
// Nothing happens when the key cannot be opened or "Path" is empty.
void AddToSearchPath(bool remove);
