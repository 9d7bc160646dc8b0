#pragma once

// The legacy reboot-time rename list: the "[rename]" section of
// "wininit.ini" in the Windows folder, which systems before NT process at
// start-up. Lines are "target=source" with short ANSI paths; "NUL=file"
// deletes the file.

#include "base/fr_core.h"

namespace reboot {

// Adds "name=value" directly under the "[rename]" header of the ini text
// (found ignoring case), adding the header at the end when it is missing.
void InsertLegacyRename(String& iniText, const String& name, const String& value);

// Adds the line to wininit.ini in the Windows folder (created if missing).
bool AddLegacyRename(const String& name, const String& value);
// The same for an ini file of the caller's choice (UTF-16 path).
bool AddLegacyRenameTo(const String& iniPathW, const String& name, const String& value);
// True when the Windows folder holds "wininit.exe", the program that
// processes the list.
bool LegacyListAvailable();

} // namespace reboot
