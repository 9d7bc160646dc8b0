#pragma once

// Replacement at the next restart of a file that is in use: the new content
// is staged in a temporary file beside the destination, and the system is
// asked to move it over the destination when Windows starts again.

#include "base/datetime.h"
#include "base/fr_core.h"
#include "files/content_source.h"

// Stages content for path (narrow) and schedules the move. Appends to
// message the success text (which the caller writes to the log) or the
// failure text (for the FailureSummary). A complete stamp (UTC) is given to
// the staged file. On success ProductFlags 0x4000 (restart required) is set.
bool ScheduleReplacement(const String& path, const char* content, int length, const FileDateTime& stamp,
                         String& message);
bool ScheduleReplacement(const String& path, ContentSource& content, const FileDateTime& stamp, String& message);

// Schedules the move of an already complete staged file (wide path) over
// path at the next restart; message as above. The staged file is deleted
// when the move cannot be scheduled.
bool ScheduleStagedReplacement(const String& path, const String& tempW, String& message);

// Clears a staged file's read-only, hidden and system attributes, so that the
// system can move it at boot. Its access list stays the one its folder
// gives it.
void ResetStagedFile(const String& tempW);
