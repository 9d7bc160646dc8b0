#pragma once

// The start-menu folder: an earlier installation's folder when its directory
// still exists, else the setting with its placeholders replaced, which the
// start-menu page lets the user change when the package asks for the page.
#include "base/fr_core.h"

void DecideStartMenuFolder();

// Whether a folder name may be used: none of "/\"<>|*?:;" ... except single
// backslashes between parts (wide text).
bool StartMenuFolderAllowed(const String& folderW);
