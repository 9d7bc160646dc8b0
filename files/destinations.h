#pragma once

// Where a file record goes: the subfolder rules, flag 0x40 and the kind's
// base folder.

#include "base/fr_core.h"
#include "package/file_record.h"

struct Destination {
    String path;                      // narrow (ANSI, or "|" + UTF-8)
    bool inInstallationTree = false;  // folders are created (and recorded) for it
    bool inKindFolder = false;        // no subfolder text, no flag 0x40: the kind's own folder
};

// Applies the subfolder rules to the record first (a subfolder without a
// backslash is the file's name; kind 1 on a removable target loses it), so
// the record's name and subfolder are updated in place.
Destination DecideDestination(pkg::FileRecord& record);
