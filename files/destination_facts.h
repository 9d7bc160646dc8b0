#pragma once

// What the overwrite rules need to know about a file already at a
// destination, and the record's stamp in the file-time form. Paths are narrow
// (ANSI, or "|" + UTF-8).

#include "base/datetime.h"
#include "base/fr_core.h"
#include "package/file_record.h"

// The file-exists test: a locked file, one whose opening is refused, and a
// folder of that name all count as existing.
bool DestinationExists(const String& path);

// The last-write time as stored (UTC); false when it cannot be read.
bool ReadModifiedTimeUtc(const String& path, FileDateTime* out);

// "FileVersion" of the version resource, commas made dots, blanks removed;
// empty when the file has none.
String ReadFileVersionText(const String& path);

// A package time stamp (a record's, the uninstaller's) as a file time stamp.
FileDateTime StampFromPackage(const pkg::PackageDateTime& time);
FileDateTime RecordStamp(const pkg::FileRecord& record);
// Month set and hour not negative: the stamp can be applied to a file.
bool IsCompleteStamp(const FileDateTime& stamp);

// The same folder, compared as UTF-16 ignoring case and a trailing backslash.
bool PathsEqual(const String& a, const String& b);
