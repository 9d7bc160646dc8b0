#pragma once

// The whole handling of one file record: destination, registration lists,
// overwrite rules, folder creation, removal record, write, and what follows a
// successful write. Outcomes go to the log, the FailureSummary and the run's
// lists.

#include "package/file_record.h"

// True when the content was written (or scheduled for replacement at
// restart), with its path in *writtenPath: the registrations that follow a
// file (fonts, MSI packages, applets) run then.
bool InstallFileRecord(pkg::FileRecord& record, String* writtenPath = nullptr);
