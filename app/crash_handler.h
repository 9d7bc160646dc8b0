#pragma once

// The installer's answer to a crash: the report into the log and
// Install.LOG, the "Illegal Operation" dialog, and the post when the user
// asks for it and the package names an endpoint.

#include <windows.h>

#include "base/fr_core.h"
#include "crash/crash_record.h"

struct CrashSettings {
    String contact;   // named in the dialog's message
    String address;   // sent as "from"
    String endpoint;  // empty: nothing is ever sent
    String header;    // header line sent with every report
};

// From the package's string table (empty before the package is read and
// in the uninstaller, which carries none of them).
CrashSettings CurrentCrashSettings();

// Start-up: the crash filter with the handler below.
void InstallInstallerCrashHandler();

// The handler itself; its result ends the process.
LONG InstallerCrashHandler(const CrashRecord& record);

// Posts the report: the library's client for "http:", the system's
// Internet functions for "https:" (TLS). False when it was not accepted.
bool PostCrashReport(const String& endpoint, const String& report, const String& email, const String& comments,
                     const CrashSettings& settings);
