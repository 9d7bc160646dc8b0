/*
 * Builds the uninstallation's log in memory and writes it to the temporary folder in one go. Notes
 * gather in a shared string during the run, so they must be added before WriteUninstallLog.
 * Deleting and writing get their path from the same function and therefore meet on the same file.
 */
#include "records/uninstall_log.h"

#include "base/datetime.h"
#include "base/file.h"
#include "base/file_ops.h"
#include "base/folders.h"
#include "base/path.h"

namespace {

String gNotes;
// With the 14 characters of " Uninstall.LOG" the longest file name is 214.
constexpr int kMaxNameLength = 200;

bool IsFileNameCharacter(wchar16 c) {
    if (c < 0x20) return false;
    for (const char* bad = "\\/:*?\"<>|"; *bad; ++bad)
        if (c == wchar16(*bad)) return false;
    return true;
}

void AppendLine(String& out, const char* label, const String& value) {
    out.Append(label);
    out.Append(value);
    out.Append("\r\n");
}

}  // namespace

void AddUninstallNote(const String& lineA) {
    gNotes.Append(lineA);
    gNotes.Append("\r\n");
}

// Names that differ just in replaced characters share a log: "A/B" and "A:B" both become "A_B".
String UninstallLogPathW(const String& uninstallNameA) {
    String name;
    uninstallNameA.ToWide(name);
    for (int i = 0; i < name.WLen(); ++i)
        if (!IsFileNameCharacter(name.WStr()[i])) name.WData()[i] = '_';
    // A file name holds 255 characters; the longest names are cut, not lost.
    if (name.WLen() > kMaxNameLength) name.SetLenW(kMaxNameLength);
    name.AppendW(WSTR(" Uninstall.LOG"));
    return path::JoinW(FolderPath(SpecialFolder::Temp), name);
}

void DeleteUninstallLog(const String& uninstallNameA) { file::DeleteW(UninstallLogPathW(uninstallNameA)); }

bool WriteUninstallLog(const String& uninstallNameA, const UninstallLogReport& report) {
    String text;
    AppendLine(text, "Uninstallation log for: ", report.productName);
    AppendLine(text, "Uninstall date: ", FormatDateTime(NowLocal(), "d-M-yy h:ii:ssap"));
    if (!report.installDir.IsEmpty()) AppendLine(text, "Install location: ", report.installDir);
    text.Append("\r\n");
    if (!gNotes.IsEmpty()) {
        text.Append(gNotes);
        text.Append("\r\n");
    }
    AppendLine(text, "Result: ", report.outcome);
    text.AppendFormat("Exit code: %d\r\n", report.exitCode);
    if (!report.failures.IsEmpty()) {
        text.Append("\r\n*** FAILURE SUMMARY ***\r\n");
        text.Append(report.failures);
        // Ends the last line when the failure text does not.
        if (!text.EndsWith("\n")) text.Append("\r\n");
    }
    String path = UninstallLogPathW(uninstallNameA);
    File file;
    if (file.OpenW(path.WStr(), kCreateAlways | kOpenNoRead | kOpenWideName) != 0) return false;
    bool ok = file.WriteAll(text);
    // Close comes first in the condition so that it runs even after a failed write.
    return file.Close() && ok;
}
