#pragma once

// The system's folder browser (new dialog style, file-system folders only),
// opened with a folder selected, for the pages that take a folder.

#include <windows.h>

#include "base/fr_core.h"

// Options of BrowseForFolder.
constexpr unsigned kBrowseDrivesOnly = 0x1;  // rooted at the computer's drives, no other computers' shares

// root: the folder the browser starts from (empty: no root). Returns the
// chosen folder, empty when the user cancelled.
String BrowseForFolder(HWND owner, const String& promptW, const String& rootW, const String& selectedW,
                       unsigned options = 0);
