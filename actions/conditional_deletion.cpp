#include <windows.h>

#include "base/date_reader.h"
#include "base/error_text.h"
#include "base/file_ops.h"
#include "base/folder_listing.h"
#include "base/path.h"
#include "package/corrupt_report.h"
#include "actions/deletion.h"
#include "records/install_log.h"
#include "package/folder_variables.h"
#include "package/session_folder_variables.h"
#include "package/session_values.h"

namespace {

constexpr int kCorruptDeletionDate = 65;

// -1, 0, 1 over (year, month, day) and, when withTime, the time to the second.
int CompareStamp(const FileDateTime& file, const DateTime& value, bool withTime) {
    const int a[] = {file.year, file.month, file.day, file.hour, file.minute, file.second};
    const int b[] = {value.year, value.month, value.day, value.hour, value.minute, value.second};
    // Fields run from most to least significant, so the first difference decides: 5 March against
    // 28 February of one year gives 1 at the month, and the day is not looked at. Without a time,
    // only the first three count.
    int fields = withTime ? 6 : 3;
    for (int i = 0; i < fields; ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

struct Outcome {
    bool handled = false;      // at least one file met its condition
    bool carriedOut = false;   // deleted now or registered for restart
};

void DeleteOne(const pkg::FileDeletion& record, const String& path, DeletionMode mode, Outcome* outcome) {
    bool install = mode == DeletionMode::kInstall;
    file::ChangeAttributes(path, 0, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    DWORD error = 0;
    if (!(record.flags & kDeleteOnlyAtRestart)) {
        if (file::Delete(path)) {
            if (install) AppendLogFormat("Deleted file: %s\r\n", path.CStr());
            outcome->carriedOut = true;
            return;
        }
        error = GetLastError();
    }
    if (record.flags & (kDeleteOnlyAtRestart | kDeleteAtRestartOnFailure)) {
        if (install) {
            if (record.flags & kDeleteOnlyAtRestart)
                AppendLogFormat("File \"%s\" will be deleted after rebooting%s%s\r\n", path.CStr(), "", ".");
            else
                AppendLogFormat("File \"%s\" will be deleted after rebooting%s%s\r\n", path.CStr(), ": ",
                                ErrorTextA(error).CStr());
        }
        if (file::Delete(path, kDeleteAtRestart)) {
            SetRestartFlag(install);
            outcome->carriedOut = true;
        } else if (install) {
            FailureSummary().AppendFormat("Failed to register \"%s\" for deletion: %s\r\n", path.CStr(),
                                          ErrorTextA(GetLastError()).CStr());
        }
        return;
    }
    if (install)
        AppendLogFormat("Failed to delete file \"%s\": %s\r\n", path.CStr(), ErrorTextA(error).CStr());
}

}  // namespace

bool DeletionConditionHolds(const pkg::FileDeletion& record, int64_t size, const FileDateTime& writeTimeUtc,
                            int currentYear, bool* invalidDate) {
    *invalidDate = false;
    switch (record.dateCondition) {
    case kDeleteIfDateEquals:
    case kDeleteIfDateOnOrAfter:
    case kDeleteIfDateOnOrBefore: {
        DateTime value;
        bool zoned = false;
        if (!ParseDateTime(record.date.CStr(), currentYear, &value, &zoned)) {
            *invalidDate = true;
            return false;
        }
        // One time base: a time without a zone is the user's local time, and
        // a date alone is a local day, from its local midnight to the next.
        int order;
        if (value.HasTime()) {
            DateTime utc = value;
            if (!zoned) LocalTimeToUtc(value, &utc);
            order = CompareStamp(writeTimeUtc, utc, true);
        } else {
            FileDateTime local = writeTimeUtc;
            UtcToLocalTime(writeTimeUtc, &local);
            order = CompareStamp(local, value, false);
        }
        if (record.dateCondition == kDeleteIfDateEquals) return order == 0;
        return record.dateCondition == kDeleteIfDateOnOrAfter ? order >= 0 : order <= 0;
    }
    case kDeleteIfSizeEquals:
    case kDeleteIfSizeAtLeast:
    case kDeleteIfSizeAtMost: {
        int pos = 0;
        int64_t value = record.date.ParseInt(pos);
        if (record.dateCondition == kDeleteIfSizeEquals) return size == value;
        return record.dateCondition == kDeleteIfSizeAtLeast ? size >= value : size <= value;
    }
    default:
        return true;
    }
}

void RunConditionalDeletions(Vector<pkg::FileDeletion>& records, DeletionMode mode) {
    uint32_t modeFlag = mode == DeletionMode::kInstall ? kDeleteDuringInstall : kDeleteDuringUninstall;
    int currentYear = NowLocal().year;
    bool handledAny = false;
    for (int i = 0; i < records.Count();) {
        pkg::FileDeletion& record = records[i];
        SessionFolderVariables().Expand(record.pattern);
        Outcome outcome;
        if (record.flags & modeFlag) {
            String spec = path::IsAbsolute(record.pattern) ? record.pattern
                                                           : path::Join(InstallDirA(), record.pattern);
            Vector<FileInfo> files;
            ListFolder(spec, files, kListNoMessages);
            for (int f = 0; f < files.Count(); ++f) {
                bool invalidDate = false;
                bool holds = DeletionConditionHolds(record, int64_t(files[f].Size()), files[f].lastWriteTime,
                                                    currentYear, &invalidDate);
                if (invalidDate) pkg::ReportCorruptPackage(kCorruptDeletionDate);
                if (!holds) continue;
                handledAny = true;
                DeleteOne(record, files[f].name, mode, &outcome);
            }
        }
        if (mode == DeletionMode::kUninstall && outcome.carriedOut)
            records.RemoveAt(i);
        else
            ++i;
    }
    if (mode == DeletionMode::kInstall && handledAny) AppendLog("\r\n");
}

void RunConditionalDeletions(DeletionMode mode) { RunConditionalDeletions(SessionDeletions(), mode); }
