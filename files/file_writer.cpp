#include "files/file_writer.h"

#include <windows.h>

#include "base/drive.h"
#include "base/error_text.h"
#include "base/file.h"
#include "base/file_ops.h"
#include "base/path.h"
#include "files/content_source.h"
#include "files/destination_facts.h"

#include "package/product_flags.h"
#include "package/session_values.h"
#include "package/corrupt_report.h"
#include "records/created_folders.h"
#include "records/install_log.h"
#include "files/reboot_replacement.h"

namespace {

constexpr int kAttempts = 3;
constexpr DWORD kRetryPauseMs = 50;

// One attempt: create (or truncate, as the disposition says), write
// everything, and give a complete stamp (UTC) as creation and last-write time
// on the same handle. Setting the times before the close spares a second open
// and the flush that setting them on a fresh handle costs (a disk sync per
// file under Wine); nothing is written after them, so they stay. On failure
// the system error is returned in *error.
bool WriteOnce(const String& path, ContentSource& content, const FileDateTime& stamp, DWORD* error,
               uint32_t disposition = kCreateAlways) {
    File file;
    if (file.Open(path, disposition) != 0) {
        *error = GetLastError();
        return false;
    }
    if (!content.WriteTo(file)) {
        *error = GetLastError();
        // A partial file is neither the old content nor the new one, and on a
        // full disk it holds the space the log still needs.
        file.Close();
        file::Delete(path);
        if (content.CorruptCode() != 0) pkg::ReportCorruptPackage(content.CorruptCode());
        SetLastError(*error);
        return false;
    }
    FILETIME time;
    if (IsCompleteStamp(stamp) && FileDateTimeToFileTime(stamp, false, &time)) {
        SetFileTime((HANDLE)file.Handle(), &time, nullptr, &time);
    }
    return file.Close();
}

void MarkAttributes(const String& path, int attributes) {
    if (attributes != -1) file::ChangeAttributes(path, uint32_t(attributes), kInstalledAttributeMask);
}

void ClearBlockingAttributes(const String& path) {
    if (HasProductFlag(pkg::kFlagClearBlockingAttributes)) {
        file::ChangeAttributes(path, 0, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    }
}

// The complete staged file over the destination; it is not there to write
// again, so the move itself is what is retried.
bool MoveStagedIntoPlace(const String& staged, const String& path, DWORD* error) {
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        if (file::Replace(staged, path)) return true;
        *error = GetLastError();
        if (attempt == 1) ClearBlockingAttributes(path);
        if (attempt < kAttempts) Sleep(kRetryPauseMs);
    }
    return false;
}

// The one report of a file that could not be written. stagedW, when not
// empty, is the complete new content beside the destination, which can still
// replace it at the next restart.
bool ReportFinalFailure(const String& path, ContentSource& content, const FileDateTime& stamp, bool existed,
                        DWORD error, bool* scheduled, const String& stagedW = String()) {
    String message;
    message.AppendList("\r\n", LanguageStringAnsi(31).CStr(), " ", path.CStr(), "\r\n", nullptr);
    char drive = path::DriveLetter(path, 0);
    if (drive != 0 && !drive::Exists(path)) {
        message.AppendFormat("Drive %c: is not present.\r\n", drive);
        FailureSummary().Append(message);
        return false;
    }
    String errorText = ErrorTextA(error);
    if (!errorText.IsEmpty()) message.AppendList(errorText.CStr(), "\r\n\r\n", nullptr);
    bool replaceAllowed = existed || HasProductFlag(pkg::kFlagReplaceNewFilesAtRestart);
    if (!stagedW.IsEmpty()) {
        if (replaceAllowed && ScheduleStagedReplacement(path, stagedW, message)) {
            *scheduled = true;
            ProductFlags() |= pkg::kFlagRestartRequired;
            AppendLog(message);
            return false;
        }
        file::DeleteW(stagedW, kDeleteMissingOk);
    } else if (replaceAllowed && error != ERROR_INVALID_NAME && content.CanWrite()) {
        if (ScheduleReplacement(path, content, stamp, message)) {
            *scheduled = true;
            ProductFlags() |= pkg::kFlagRestartRequired;
            AppendLog(message);
            return false;
        }
    }
    FailureSummary().Append(message);
    return false;
}

// One name per folder, as one record streams at a time: a run killed halfway
// leaves it behind, and the next run that streams into the folder takes it
// away again instead of adding another.
constexpr char kStagedName[] = "~kh-staged.tmp";

// The staged file's path, with a leftover of an earlier run removed; empty
// (last error set) when the folder cannot take it.
String FreshStagedPath(const String& path) {
    String staged = path::Join(path::Folder(path), String(kStagedName));
    if (!file::Delete(staged, kDeleteMissingOk)) return String();
    return staged;
}

// A streamed record's checksum holds only once its last byte is out: written
// over the destination, a damaged one would leave neither the file that was
// there nor the new one. It goes into a file beside the destination, which
// takes its place only when complete (and read back, when asked).
bool WriteStaged(const String& path, ContentSource& content, const FileDateTime& stamp, int attributes,
                 bool existed, bool* scheduled) {
    bool verify = HasProductFlag(pkg::kFlagVerifyWrittenFiles);
    DWORD error = 0;
    for (int attempt = 1; attempt <= kAttempts && content.CanWrite(); ++attempt) {
        String staged = FreshStagedPath(path);
        if (!staged.IsEmpty() && WriteOnce(staged, content, stamp, &error, kCreateNew)) {
            String stagedW = path::NarrowToWide(staged);
            if (verify && !content.Matches(staged)) {
                file::DeleteW(stagedW, kDeleteMissingOk);
                AppendFailure(path);
                return false;
            }
            if (!MoveStagedIntoPlace(staged, path, &error))
                return ReportFinalFailure(path, content, stamp, existed, error, scheduled, stagedW);
            MarkAttributes(path, attributes);
            return true;
        }
        if (staged.IsEmpty()) error = GetLastError();
        if (!content.CanWrite()) break;  // consumed: nothing left to write again
        if (attempt == 1 && error == ERROR_PATH_NOT_FOUND) CreateFolderNoting(path::Folder(path));
        if (attempt < kAttempts) Sleep(kRetryPauseMs);
    }
    return ReportFinalFailure(path, content, stamp, existed, error, scheduled);
}

}  // namespace

bool WriteFileContent(const String& path, ContentSource& content, const FileDateTime& stamp, int attributes,
                      bool existed, bool* scheduled) {
    *scheduled = false;
    if (content.SinglePass()) return WriteStaged(path, content, stamp, attributes, existed, scheduled);
    bool verify = HasProductFlag(pkg::kFlagVerifyWrittenFiles);
    DWORD error = 0;
    for (int attempt = 1; attempt <= kAttempts && content.CanWrite(); ++attempt) {
        if (WriteOnce(path, content, stamp, &error)) {
            if (!verify || content.Matches(path)) {
                MarkAttributes(path, attributes);
                return true;
            }
            if (attempt == kAttempts || !content.CanWrite()) {
                AppendFailure(path);
                return false;
            }
            continue;
        }
        if (attempt == 1) {
            if (error == ERROR_PATH_NOT_FOUND) CreateFolderNoting(path::Folder(path));
            ClearBlockingAttributes(path);
        }
        if (attempt < kAttempts && content.CanWrite()) Sleep(kRetryPauseMs);
    }
    return ReportFinalFailure(path, content, stamp, existed, error, scheduled);
}

bool WriteFileContent(const String& path, const char* content, int length, const FileDateTime& stamp,
                      int attributes, bool existed, bool* scheduled) {
    if (length < 0) pkg::ReportCorruptPackage(5);
    MemoryContent source(content, length);
    return WriteFileContent(path, source, stamp, attributes, existed, scheduled);
}
