#pragma once

// Comma-separated records, as the uninstall data file and the package's
// registry-entry text both write them: "," between fields, CR LF after a
// record, a field quoted when it holds anything a reader could mistake.

#include "base/containers.h"
#include "base/string.h"

// Appends one field: quotes doubled, then the whole field enclosed in quotes
// when it contains , " TAB CR LF ; or |, begins with a space or a single
// quote, or ends with a space.
void AppendCsvField(String& out, const String& field);

// Appends the fields separated by "," and CR LF. A record of one empty field
// is written as two double quotes, so that it is not an empty line.
void AppendCsvRecord(String& out, const Vector<String>& fields);

// Parses one record (a line without its line break) into fields: leading
// spaces skipped, a quoted field runs to its closing quote and then to the
// next separator, each field trimmed of " \r\n\t", one enclosing pair of
// quotes removed and doubled quotes undoubled. A trailing separator gives a
// final empty field. Returns the number of fields.
int ParseCsvRecord(const String& line, Vector<String>& fields);
