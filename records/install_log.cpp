#include "records/install_log.h"

#include "package/product_flags.h"

#include <windows.h>

#include <stdarg.h>

#include "base/error_text.h"
#include "base/file.h"
#include "base/file_ops.h"
#include "base/path.h"
#include "base/process.h"
#include "base/sysinfo.h"
#include "ui/final_notice.h"
#include "package/session_values.h"

namespace {

constexpr char kSeparator[] = "\r\n\r\n**********************************************\r\n";
constexpr char kFailureHeading[] = "*** FAILURE SUMMARY ***\r\n";
constexpr char kInstallerVersion[] = "31.0.6";
constexpr int kCopyChunk = 4096;

// The running log. Delete-on-close makes the system remove the file when the
// handle goes, so no run leaves it behind, whichever way the process ends.
File gRunningLog;
// Guards each use of gRunningLog, so it must change together with the file's real state.
bool gRunningLogOpen = false;

String gFailureSummary;

// Lines gather here and reach the file in blocks: a write per line is a
// system call per installed file when every file is logged.
String gPendingLog;
constexpr int kLogBlock = 16384;

bool FlushRunningLog() {
    if (gPendingLog.IsEmpty()) return true;
    bool ok = gRunningLog.Write(gPendingLog);
    gPendingLog.Free();
    return ok;
}

bool AppendToRunningLog(const char* text, int len) {
    gPendingLog.AppendBytes(text, len);
    return gPendingLog.Len() < kLogBlock || FlushRunningLog();
}

// An empty piece counts as written, without a call to Write.
bool WritePiece(File& file, const char* text, int len) { return len == 0 || file.Write(text, len); }
bool WritePiece(File& file, const String& text) { return WritePiece(file, text.CStr(), text.Len()); }

// Copies the running log from its start; stops at the first failure.
void CopyRunningLog(File& target) {
    if (!gRunningLogOpen) return;
    FlushRunningLog();
    int64_t size = gRunningLog.Size64();
    if (size <= 0 || !gRunningLog.Seek(0)) return;
    char buffer[kCopyChunk];
    for (int64_t left = size; left > 0;) {
        int chunk = left < kCopyChunk ? int(left) : kCopyChunk;
        if (!gRunningLog.Read(buffer, chunk) || !target.Write(buffer, chunk)) break;
        left -= chunk;
    }
    gRunningLog.SeekFromEnd(0);
}

String HeaderLine(const char* label, const String& value) {
    String line(label);
    line.Append(value);
    line.Append("\r\n");
    return line;
}

}  // namespace

InstallLogHeader CurrentInstallLogHeader(bool reinstall) {
    InstallLogHeader header;
    header.productName = ProductNameA();
    header.dateText = FormatDateTime(NowLocal(), "d-M-yy h:ii:ssap");
    header.hasTypeLine = (ProductFlags() & pkg::kFlagUninstaller) != 0;
    header.reinstall = reinstall;
    header.installDir = InstallDirA();
    header.version = VersionA();
    header.oldVersion = OldVersionA();
    header.operatingSystem = SystemDisplayName(0);
    return header;
}

// --- The running log ---------------------------------------------------------

bool OpenInstallLog() {
    // A second call keeps the log that is already running, with its contents.
    if (gRunningLogOpen) return true;
    gRunningLogOpen = gRunningLog.Open(String(), kNameNewTemp | kCreateAlways,
                                       FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE) == kFileOk;
    return gRunningLogOpen;
}

void CloseInstallLog() {
    if (!gRunningLogOpen) return;
    gPendingLog.Free();  // the file goes with its handle
    String name = gRunningLog.NameW();
    gRunningLog.Close();
    gRunningLogOpen = false;
    // Normally gone with the handle; a file system without delete-on-close
    // leaves it to us.
    file::DeleteW(name, kDeleteMissingOk);
}

bool InstallLogIsOpen() { return gRunningLogOpen; }

bool AppendLog(const char* text) {
    if (!gRunningLogOpen || !text) return false;
    int len = 0;
    while (text[len]) ++len;
    return AppendToRunningLog(text, len);
}

bool AppendLog(const String& text) {
    if (!gRunningLogOpen) return false;
    return AppendToRunningLog(text.CStr(), text.Len());
}

bool AppendLogFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    String text;
    // The text is formatted even when no log is open; AppendLog then drops it.
    text.FormatV(format, args);
    va_end(args);
    return AppendLog(text);
}

bool AppendLogConcat(const char* first, ...) {
    String text;
    va_list args;
    va_start(args, first);
    // The caller must end the list with a null const char* pointer, since nothing else stops the
    // loop. Pieces after the first null are never seen.
    for (const char* piece = first; piece; piece = va_arg(args, const char*)) text.Append(piece);
    va_end(args);
    return AppendLog(text);
}

String RunningLogText() {
    String text;
    if (!gRunningLogOpen) return text;
    FlushRunningLog();
    int64_t size = gRunningLog.Size64();
    if (size > 0 && gRunningLog.Seek(0)) {
        text.SetLenExact(int(size));
        if (!gRunningLog.Read(text.Data(), int(size))) text.Clear();
    }
    gRunningLog.SeekFromEnd(0);
    return text;
}

String RunningLogPathW() {
    if (!gRunningLogOpen) return String();
    FlushRunningLog();  // for whoever reads it by name
    return gRunningLog.NameW();
}

// --- The failure summary -----------------------------------------------------

String& FailureSummary() { return gFailureSummary; }

bool RunFailed() { return gFailureSummary.Len() >= 1; }

void AppendFailure(const String& path) {
    DWORD error = GetLastError();
    gFailureSummary.AppendFormat("%s %s\r\n%s\r\n\r\n", LanguageStringAnsi(31).CStr(), path.CStr(),
                                 ErrorTextA(error).CStr());
}

void AppendFailure(const char* path) { AppendFailure(String(path)); }

// --- Install.LOG -------------------------------------------------------------

String InstallLogPath() { return UninstallDirFile("Install.LOG"); }

String UninstallDataPath() { return UninstallDirFile("Uninstall.DAT"); }

// The results of the writes are ignored on purpose of the contract: true means only that the file
// was opened, not that the block is complete.
bool AppendInstallLogBlock(const String& path, const InstallLogHeader& header,
                           const String& summary, const String& successLine) {
    File file;
    if (file.Open(path, kOpenAlways | kOpenShareRead | kOpenAppend) != kFileOk) return false;
    // The file is opened for appending, so a position other than 0 means it holds earlier blocks.
    // The first block gets no separator, and "- 1" leaves out the literal's terminating zero.
    if (file.Tell() != 0) WritePiece(file, kSeparator, sizeof kSeparator - 1);
    WritePiece(file, HeaderLine("Installation log for: ", header.productName));
    WritePiece(file, HeaderLine("Install date: ", header.dateText));
    if (header.hasTypeLine)
        WritePiece(file, HeaderLine("Install type: ", String(header.reinstall ? "Reinstall" : "New")));
    WritePiece(file, HeaderLine("Install location: ", header.installDir));
    WritePiece(file, HeaderLine("Installer version: ", String(kInstallerVersion)));
    if (!header.version.IsEmpty()) WritePiece(file, HeaderLine("Product version: ", header.version));
    if (!header.oldVersion.IsEmpty())
        WritePiece(file, HeaderLine("Overwriting version: ", header.oldVersion));
    String system = HeaderLine("Operating system: ", header.operatingSystem);
    // A second line end makes the blank line between the header and the log body.
    system.Append("\r\n");
    WritePiece(file, system);
    // Needs the running log to be still open; after CloseInstallLog the body would be empty.
    CopyRunningLog(file);
    WritePiece(file, "\r\n", 2);
    // The summary alone decides the ending, so successLine is ignored when there is any failure
    // text.
    if (summary.IsEmpty()) {
        String line(successLine);
        line.Append("\r\n");
        WritePiece(file, line);
    } else {
        WritePiece(file, kFailureHeading, sizeof kFailureHeading - 1);
        WritePiece(file, summary);
    }
    file.Close();
    return true;
}

void FinishInstallLog(const String& summary, bool reinstall, bool interactive) {
    String path = InstallLogPath();
    bool failed = summary.Len() >= 1;
    bool view = false;
    if (interactive) view = ShowFinalNotice(failed, path);
    if ((ProductFlags() & pkg::kFlagAlwaysWriteLog) || failed) {
        if (!AppendInstallLogBlock(path, CurrentInstallLogHeader(reinstall), summary,
                                   LanguageStringAnsi(43)))
            view = false;
    }
    if (view) ViewInstallLog();
    CloseInstallLog();
}

void ViewInstallLog() {
    String path = path::NarrowToWide(InstallLogPath());
    String folder = OwnFolderW();
    if (ShellOpen(path.WStr(), nullptr, folder.WStr(), nullptr, SW_SHOWNORMAL)) return;
    String command;
    command.FormatW(L"notepad.exe \"%s\"", path.WStr());
    RunProgram(command.WStr());
}
