#pragma once

// The installation log: the running log that every install step appends to,
// the failure summary, and Install.LOG in the uninstall folder, which keeps
// one block per installation run of the product.
//
// The running log is a temporary file opened with delete-on-close, so the
// system removes it whenever the process ends, also when it is killed or
// crashes; CloseInstallLog (the exit routine) only makes that happen sooner.

#include "base/fr_core.h"

// --- The running log ---------------------------------------------------------

// Creates the running log (start of the installation phase). When it cannot
// be created, appends are silently dropped and Install.LOG gets an empty body.
bool OpenInstallLog();
// Closes and deletes it; harmless when it is not open or already closed.
void CloseInstallLog();
bool InstallLogIsOpen();

// Appends text as it is (no line end is added); false when the write failed.
bool AppendLog(const char* text);
bool AppendLog(const String& text);
// Formats (String::Format conventions) and appends.
bool AppendLogFormat(const char* format, ...);
// Joins the texts up to the first null pointer and appends them in one write.
bool AppendLogConcat(const char* first, ...);

// The whole running log as it stands, and where its file is (UTF-16; empty
// when it is not open).
String RunningLogText();
String RunningLogPathW();

// --- The failure summary -----------------------------------------------------

// The run's failure text; empty means the run succeeded. Entries are only
// ever appended.
String& FailureSummary();
bool RunFailed();
// "<language string 31> <path>\r\n<system message for GetLastError()>\r\n\r\n"
void AppendFailure(const String& path);
void AppendFailure(const char* path);

// --- Install.LOG -------------------------------------------------------------

// Narrow paths (the narrow path form: "|" + UTF-8 when the ANSI code page
// cannot hold them).
String InstallLogPath();     // UninstallDir\Install.LOG
String UninstallDataPath();  // UninstallDir\Uninstall.DAT

// The header of one block, in the narrow forms the session holds.
struct InstallLogHeader {
    String productName;
    String dateText;          // "d-M-yy h:ii:ssap" of the local time
    bool hasTypeLine = false; // the package has uninstall support
    bool reinstall = false;
    String installDir;
    String version;           // line omitted when empty
    String oldVersion;        // line omitted when empty
    String operatingSystem;
};

// The header of this run's block (reinstall: the "Install type" line).
InstallLogHeader CurrentInstallLogHeader(bool reinstall);

// Appends one block to the log file at path (narrow path): the separator
// when the file has content, the header, the running log, CR LF, and the
// success line when summary is empty, else "*** FAILURE SUMMARY ***" and the
// summary. False when the file could not be opened; a failed write inside
// stops nothing else.
bool AppendInstallLogBlock(const String& path, const InstallLogHeader& header,
                           const String& summary, const String& successLine);

// The finishing step: the final notice (when interactive), one block
// appended to Install.LOG (always with ProductFlags 0x40, else only when the
// summary is not empty), the offer to view it, and the end of the running
// log. summary is a copy of FailureSummary() taken by the caller.
void FinishInstallLog(const String& summary, bool reinstall, bool interactive);

// Opens Install.LOG with its associated program, or in notepad.exe.
void ViewInstallLog();
