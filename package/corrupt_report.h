#pragma once

// The messages that end a run on a damaged or foreign package.

#include "package/string_table.h"

namespace pkg {

extern const char kCorruptPackageText[];  // with "%d" for the code
extern const char kNoPackageText[];
extern const char kVersionMismatchText[];  // "%s" builder, version found, builder
extern const char kDataReadFailedText[];   // "%d" size, "%d" position

// The string table whose string 13 words the corrupt-package report, once the
// settings are loaded; languageIndex is read at report time.
void SetCorruptReportStrings(const StringTable* table, const int* languageIndex);

// The corrupt-package report (string 13 with the code when the package has it,
// else the built-in text) through the fatal path; exit code 1. An installation
// under way first takes back what it did (package/rollback_routine.h).
[[noreturn]] void ReportCorruptPackage(int code);

// Any non-zero status of the package reader: the corrupt-package report, or
// the messages for no package, another version and a failed data read.
// version: the version text found (kStatusVersionMismatch); length/position:
// what a failed data read asked for.
[[noreturn]] void ReportPackageFault(int status, const char* version = nullptr, int length = 0,
                                     long long position = 0);

// Text of the corrupt-package report for the code, wide, from the table's
// string 13 when present ("%d" replaced by the code; no other conversion is
// performed on package text), else empty.
String CorruptReportFromTable(const StringTable& table, int language, int code);

}  // namespace pkg
