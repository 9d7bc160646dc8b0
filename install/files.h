#pragma once

// The whole handling of one file record: destination, registration lists,
// overwrite rules, folder creation, removal record, write, and what follows a
// successful write. Outcomes go to the log, the FailureSummary and the run's
// lists; nothing is returned.

struct FileRecord;

void InstallFileRecord(FileRecord& record);
