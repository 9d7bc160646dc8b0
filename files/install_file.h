#pragma once

// The whole handling of one file record: destination, registration lists,
// overwrite rules, folder creation, removal record, write, and what follows a
// successful write. Outcomes go to the log, the FailureSummary and the run's
// lists; nothing is returned.

#include "package/file_record.h"

void InstallFileRecord(pkg::FileRecord& record);
