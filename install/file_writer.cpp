/*
 * Writes one file's content in up to three attempts, optionally reads it back, then sets its times
 * and attributes. WriteFileContent drives the loop and tries its repairs after a failed first
 * attempt. When the last write fails, its error goes to ReportFinalFailure, which either schedules
 * the content for the next restart and logs that, or adds the failure to the summary.
 */
#include "install/file_writer.h"

#include <windows.h>

#include "install/install_flags.h"
#include "package/corrupt.h"
#include "package/session.h"
#include "package/string_table.h"
#include "uninstall/install_log.h"
#include "uninstall/replacement.h"

namespace {

constexpr int kAttempts = 3;
// Slept only between attempts after a failed write, so a file that never opens costs two pauses,
// 100 ms in all.
constexpr DWORD kRetryPauseMs = 50;

// A stamp lacking its date or its time counts as no stamp, and the file keeps the times the write
// gave it.
bool IsComplete(const FileDateTime& stamp) { return stamp.HasDate() && stamp.HasTime(); }

// A read-back that differs means the medium lied; worth another attempt.
bool ContentMatches(const String& path, const char* content, int length) {
    File file;
    if (file.Open(path, kFileOpenExisting | kFileNoWrite | kFileShareRead, FILE_ATTRIBUTE_NORMAL) != 0) {
        return false;
    }
    String back;
    if (!file.ReadAll(back)) return false;
    // The length is compared first, so memcmp never runs past the end of a shorter read-back.
    return back.Length() == length && memcmp(back.CStr(), content, length) == 0;
}

// One attempt: create or truncate, write everything. On failure the system
// error is returned in *error.
bool WriteOnce(const String& path, const char* content, int length, DWORD* error) {
    File file;
    // Once this open succeeds the old content is gone; a failed write cannot bring it back.
    if (file.Open(path, kFileCreateAlways, FILE_ATTRIBUTE_NORMAL) != 0) {
        *error = GetLastError();
        return false;
    }
    if (!file.Write(content, length)) {
        *error = GetLastError();
        // A partial file is neither the old content nor the new one, and on a
        // full disk it holds the space the log still needs.
        file.Close();
        DeleteFileW(path);
        // Close and DeleteFileW can change the last error, so the one from the write is put back.
        SetLastError(*error);
        return false;
    }
    file.Close();
    return true;
}

// The times come before the attributes, because a file already marked read-only would refuse the
// open for writing.
void StampAndMark(const String& path, const FileDateTime& stamp, int attributes) {
    if (IsComplete(stamp)) {
        File file;
        if (file.Open(path, kFileOpenExisting | kFileShareRead, FILE_ATTRIBUTE_NORMAL) == 0) {
            file.SetCreationTimeUtc(stamp);
            file.SetLastWriteTimeUtc(stamp);
        }
    }
    if (attributes != -1) ChangeFileAttributes(path, attributes, kInstalledAttributeMask);
}

// The one report of a file that could not be written.
bool ReportFinalFailure(const String& path, const char* content, int length, const FileDateTime& stamp,
                        bool existed, DWORD error, bool* scheduled) {
    String message;
    message.Append("\r\n");
    message.Append(LanguageStringAnsi(31));
    message.Append(" ");
    message.Append(path);
    message.Append("\r\n");
    char drive = PathDriveLetter(path, 0);
    // Without the drive neither the error text nor a replacement at restart would help, so the
    // report ends here.
    if (drive != 0 && !DriveExists(drive)) {
        message.AppendFormat("Drive %c: is not present.\r\n", drive);
        FailureSummary().Append(message);
        return false;
    }
    String errorText = SystemErrorTextA(error);
    if (!errorText.IsEmpty()) {
        message.Append(errorText);
        message.Append("\r\n\r\n");
    }
    // A file that was not there before is scheduled only if the product flag allows it. An invalid
    // name would fail at restart as well.
    bool replaceAllowed = existed || (gSession.ProductFlags & kReplaceNewFilesAtRestart);
    if (replaceAllowed && error != ERROR_INVALID_NAME) {
        // Appends its own success or failure text, so the same message serves the log in one case
        // and the summary in the other.
        if (ScheduleReplacement(path, content, length, stamp, message)) {
            *scheduled = true;
            gSession.ProductFlags |= kRestartRequired;
            AppendLog(message.CStr());
            return false;
        }
    }
    FailureSummary().Append(message);
    return false;
}

}  // namespace

// True only when the content is in place now. A replacement scheduled for restart returns false
// with *scheduled set.
bool WriteFileContent(const String& path, const char* content, int length, const FileDateTime& stamp,
                      int attributes, bool existed, bool* scheduled) {
    if (length < 0) CorruptPackage(5);
    *scheduled = false;
    bool verify = (gSession.ProductFlags & kVerifyWrittenFiles) != 0;
    DWORD error = 0;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        if (WriteOnce(path, content, length, &error)) {
            if (!verify || ContentMatches(path, content, length)) {
                StampAndMark(path, stamp, attributes);
                return true;
            }
            // Content that still differs on the third attempt is reported as a failure and is not
            // scheduled for restart. Earlier mismatches retry at once, without the pause.
            if (attempt == kAttempts) {
                AppendFailure(path);
                return false;
            }
            continue;
        }
        // The repairs are tried once: the missing folder is created and, if the product asks for
        // it, attributes that block overwriting are cleared. The later attempts then profit from
        // them.
        if (attempt == 1) {
            if (error == ERROR_PATH_NOT_FOUND) CreateFolderOfFile(path);
            if (gSession.ProductFlags & kClearBlockingAttributes) {
                ChangeFileAttributes(path, 0, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                                  FILE_ATTRIBUTE_SYSTEM);
            }
        }
        if (attempt < kAttempts) Sleep(kRetryPauseMs);
    }
    return ReportFinalFailure(path, content, length, stamp, existed, error, scheduled);
}
