#pragma once

// The installer's command line: atoms such as /a, /d:"dir", /n:"name",
// /u:"name", /r:"program", /b1: to /b3:"commands" and MIN, with "/" or "-" as
// prefix. Portable, so that the grammar is unit-tested on the host.

#include "base/fr_core.h"

struct InstallSession;

// At most this many atoms are examined; the rest are ignored.
constexpr int kMaxCommandLineAtoms = 19;

// The process command line without its first atom (the program path) and
// without leading and trailing spaces, CR, LF and TAB (wide).
String CommandLineArguments(const wchar16* processCommandLine);

// Splits the next atom off the front of args (wide) into atom; false when
// nothing is left. Quoted parts keep their quotes; "" inside one is a quote.
bool NextCommandLineAtom(String& args, String& atom);

// Applies the arguments (wide, as CommandLineArguments gives them) to the
// session's command-line fields; later atoms overwrite earlier ones. On a
// fault returns false with the usage report's message in problem (wide).
bool ParseCommandLine(const String& args, InstallSession& session, String& problem);

// A folder given with /d: must be a full path ("X:\..." or "\\server\...");
// otherwise false with the usage report's message in problem (wide).
bool CheckCommandLineDirectory(const InstallSession& session, String& problem);

// The text of the usage report (wide) for message, naming the installer by its
// file name (its path without folders).
String UsageReportText(const wchar16* message, const wchar16* installerPath);

// Ends the program with the usage report through the fatal path (exit code 1).
[[noreturn]] void ReportUsage(const wchar16* message, const wchar16* installerPath);

// The usage report's messages.
extern const wchar16 kUsageProductNameRequired[];
extern const wchar16 kUsageUnexpectedParameter[];
extern const wchar16 kUsageIllegalAtom[];
extern const wchar16 kUsageRelativeDirectory[];
