/*
 * Turns line-based package texts into records and tests texts against simple patterns. The
 * registry reader is lenient and skips blank lines, while the firewall parser refuses a line with
 * the wrong number of fields. The functions keep no state between calls.
 */
#include "package/text_records.h"

#include <string.h>

#include "package/csv.h"

namespace {

bool IsDigits(const String& text) {
    // Empty text is not a number, so an empty first firewall field counts as a program and not as
    // port 0.
    if (text.IsEmpty()) return false;
    for (int i = 0; i < text.Len(); ++i)
        if (text.At(i) < '0' || text.At(i) > '9') return false;
    return true;
}

}  // namespace

Vector<RegistryEntryRecord> ReadRegistryEntryRecords(const String& text) {
    Vector<RegistryEntryRecord> records;
    Vector<String> lines;
    text.Split(lines, "", kSplitAtLineBreak);
    for (int i = 0; i < lines.Count(); ++i) {
        String line = lines[i];
        // Trimming comes before the empty test, so lines of blanks are dropped too. A record's
        // index is therefore not its line number.
        line.Trim();
        if (line.IsEmpty()) continue;
        RegistryEntryRecord& record = records.AddNew();
        record.line = line;
        ParseCsvRecord(line, record.fields);
    }
    return records;
}

bool ParseFirewallEntry(const String& line, FirewallEntry& entry) {
    Vector<String> fields;
    // Empty fields are kept, so three semicolons are needed even when values are missing. On
    // false, entry is untouched.
    if (line.Split(fields, ";", kSplitKeepEmpty) != 4) return false;
    // For "8080;Web;3;1" this gives port 8080 with an empty program, protocols 3 (TCP and UDP) and
    // permanent set.
    entry.isPort = IsDigits(fields[0]);
    int pos = 0;
    entry.port = entry.isPort ? fields[0].ParseInt(pos) : 0;
    entry.program = entry.isPort ? String() : fields[0];
    entry.name = fields[1];
    // ParseInt takes the position by reference, so it is set back to 0 for the new field.
    pos = 0;
    entry.protocols = fields[2].ParseInt(pos);
    entry.permanent = fields[3].Contains("1");
    return true;
}

bool PatternMatches(const String& pattern, const char* text) {
    // Only a leading star is special. "*" alone matches every text, because strstr finds an empty
    // word anywhere.
    if (pattern.CStr()[0] == '*') return strstr(text, pattern.CStr() + 1) != nullptr;
    return strcmp(text, pattern.CStr()) == 0;
}
