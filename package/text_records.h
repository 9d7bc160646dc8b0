#pragma once

// The line-oriented texts of the package that the actions read record by
// record: the registry-entry text, the firewall text and the window patterns
// of the application-closing rules. Plain text handling, so that they build
// (and are fuzzed) in both trees.

#include "base/fr_core.h"

// One record of the registry-entry text.
struct RegistryEntryRecord {
    String line;           // the record as written, for the failure text
    Vector<String> fields; // trimmed, quotes removed; UTF-8 as stored
};
KH_STRUCT_NAME(RegistryEntryRecord)

// Every non-empty line of text, split into fields.
Vector<RegistryEntryRecord> ReadRegistryEntryRecords(const String& text);

// One entry of the firewall text, "port or program;name;protocol bits;flags".
struct FirewallEntry {
    bool isPort = false;
    int port = 0;
    String program;    // narrow, as the package holds it
    String name;       // code page 1252
    int protocols = 0; // 1 TCP, 2 UDP
    bool permanent = false;
};

// false for a line without exactly four fields.
bool ParseFirewallEntry(const String& line, FirewallEntry& entry);

// "*word" matches a text containing word, anything else only the same text
// (case-sensitive).
bool PatternMatches(const String& pattern, const char* text);
