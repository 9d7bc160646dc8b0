#pragma once

// Writes one installed file: three attempts, optional read-back, time stamps
// and attributes, and on final failure the failure entry or a restart-time
// replacement. Also used for the uninstaller program.

#include "base/datetime.h"
#include "base/fr_core.h"

class ContentSource;

// attributes -1 leaves what the system made. Returns true when the file was
// written; when false, *scheduled tells whether the content was staged to
// replace the file at the next restart instead (reported in the log then,
// otherwise in the FailureSummary).
bool WriteFileContent(const String& path, const char* content, int length, const FileDateTime& stamp,
                      int attributes, bool existed, bool* scheduled);
// The same from any source. A single-pass source gets one attempt once it has
// been consumed: a failed write or read-back is then final, and nothing is
// staged for the restart (its content is gone).
bool WriteFileContent(const String& path, ContentSource& content, const FileDateTime& stamp, int attributes,
                      bool existed, bool* scheduled);

// Attribute bits an installed file may carry: read-only, hidden, system,
// archive, temporary, not content indexed.
constexpr unsigned kInstalledAttributeMask = 0x1127;
