// The record texts the actions read line by line: the registry-entry text,
// the firewall text and the closing rules' window patterns. Any input parses
// without reading past it, and what comes back stays inside the input.
#include "package/text_records.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192) return 0;
    String text;
    text.AppendBytes(data, int(size));

    Vector<RegistryEntryRecord> records = ReadRegistryEntryRecords(text);
    for (int i = 0; i < records.Count(); ++i) {
        Check(!records[i].line.IsEmpty() && records[i].line.Len() <= text.Len());
        Check(records[i].fields.Count() >= 1);
        for (int f = 0; f < records[i].fields.Count(); ++f) Check(records[i].fields[f].Len() <= records[i].line.Len());
    }

    Vector<String> lines;
    text.Split(lines, "", kSplitAtLineBreak);
    for (int i = 0; i < lines.Count(); ++i) {
        FirewallEntry entry;
        if (!ParseFirewallEntry(lines[i], entry)) continue;
        Check(entry.isPort ? entry.program.IsEmpty() && entry.port >= 0 : entry.port == 0);
        Check(entry.name.Len() < lines[i].Len());
    }

    // The first line is a pattern, the rest of the input the window text.
    if (lines.Count() >= 1) {
        String window;
        for (int i = 1; i < lines.Count(); ++i) window.Append(lines[i]);
        bool matched = PatternMatches(lines[0], window.CStr());
        bool exact = lines[0].Len() > 0 && lines[0].CStr()[0] != '*';
        if (exact) Check(matched == (strcmp(lines[0].CStr(), window.CStr()) == 0));
    }
    return 0;
}
