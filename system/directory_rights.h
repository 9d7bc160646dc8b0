#pragma once

// Directory rights (ProductFlags 0x0004000000000000): every user may change
// the installation folder's content. The built-in Users group gets modify
// rights (read, write, execute, delete), inherited by sub-folders and files,
// added to the folder's existing access list. Not full control: the right to
// change permissions or take ownership would let any user lock the folder
// or hand it to someone else.

#include <cstdint>

#include "base/fr_core.h"

// Users' access mask granted on the folder.
constexpr uint32_t kUsersModifyRights = 0x001301BF;  // FILE_GENERIC_READ | WRITE | EXECUTE | DELETE

// Grants the rights on folder (UTF-16). 0, 3 (no such folder), 1319 (no
// identifier for the group), 1124 (a crash inside) or the system's error.
uint32_t GrantUsersModifyRights(const String& folderW);

// Logs and grants on folder (narrow path) when the package asks for it.
void GrantDirectoryRights(const String& folder);

// The folder's access list in SDDL form ("D:..."), empty when it has none or
// cannot be read; for checks and tests.
String AccessListText(const String& pathW);
