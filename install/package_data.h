#pragma once

// The package's data area as the install sequence uses it: made available,
// verified, and read one file record at a time in index order. Every fault
// ends the run through the corrupt-package report (or the "Error code 2"
// message of a short read); nothing here returns a failure.

#include "package/file_record.h"

void OpenDataArea();
void VerifyDataArea();
int PackageFileCount();
// Status string 29 is shown while a further chunk is read for a record.
void NextFileRecord(pkg::FileRecord& record);
void CheckDataAreaConsumed();
void CloseDataArea();
