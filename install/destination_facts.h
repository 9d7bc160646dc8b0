#pragma once

// What the overwrite rules need to know about a file already at a
// destination. Paths are narrow (ANSI, or "|" + UTF-8).

#include "base/fr_core.h"

// The file-exists test: a locked file, one whose opening is refused, and a
// folder of that name all count as existing.
bool DestinationExists(const String& path);

// The last-write time as stored (UTC); false when it cannot be read.
bool ReadModifiedTimeUtc(const String& path, FileDateTime* out);

// "FileVersion" of the version resource, commas made dots, blanks removed;
// empty when the file has none.
String ReadFileVersionText(const String& path);
