#include "files/overwrite.h"

#include "files/destination_facts.h"
#include "files/file_kinds.h"
#include "records/removal_list.h"
#include "package/version.h"
#include "records/install_log.h"

using pkg::FileRecord;

namespace {

// Kind 9 is the one kind whose kept file stays recorded: a versioned file in
// the installation folder that is not newer is taken for the product's own.
void KeepForRemoval(const FileRecord& record, const String& dest) {
    if (record.flags & kFilePermanent) return;
    if (record.kind == kKindVersioned) RecordInstalledPath(dest, RemovalKind::kFile);
}

void LogNotInstalled(const String& dest, const char* why) { AppendLogConcat(dest.CStr(), why, nullptr); }

// Overwrite mode (flags & 0x1C). True when the record may go on.
bool PassesOverwriteMode(const FileRecord& record, const String& dest) {
    switch (record.flags & kFileOverwriteMask) {
        case kFileNeverWrite:
            return false;
        case kFileOnlyIfExists:
            if (DestinationExists(dest)) return true;
            LogNotInstalled(dest, " was not installed because it does not already exist.\r\n");
            return false;
        case kFileOnlyIfMissing:
            // The file that is there is not this run's: a user's settings
            // must survive the uninstallation.
            if (!DestinationExists(dest)) return true;
            LogNotInstalled(dest, " was not installed because it already exists.\r\n");
            return false;
        case kFileUnlessNewer: {
            FileDateTime existing, stamp = RecordStamp(record);
            if (!ReadModifiedTimeUtc(dest, &existing) || !IsCompleteStamp(existing) ||
                !IsCompleteStamp(stamp) || CompareFileDateTime(existing, stamp) <= 0) {
                return true;
            }
            LogNotInstalled(dest, " was not installed because the existing file is newer.\r\n");
            return false;
        }
        default:  // 0x00, and 0x14, 0x18, 0x1C which act the same
            return true;
    }
}

// Kinds 1 and 4: the existing file is kept only when it is provably not older.
bool PassesDateFreshness(const FileRecord& record, const String& dest) {
    FileDateTime existing, stamp = RecordStamp(record);
    // Equality counts as up to date here, unlike in kFileUnlessNewer, so a file with the record's
    // own stamp is not rewritten. An incomplete record stamp or an unreadable file time leads to
    // replacement.
    if (IsCompleteStamp(stamp) && ReadModifiedTimeUtc(dest, &existing) &&
        CompareFileDateTime(existing, stamp) >= 0) {
        LogNotInstalled(dest, " is up to date.\r\n");
        return false;
    }
    LogNotInstalled(dest, " is out of date and will be replaced.\r\n");
    return true;
}

// Kinds 6 to 9: a newer version is necessary but not sufficient; the date
// must be newer too.
bool PassesVersionThenDate(const FileRecord& record, const String& dest) {
    String reason;
    String existingVersion = ReadFileVersionText(dest);
    if (!record.label.IsEmpty() && !existingVersion.IsEmpty()) {
        if (pkg::CompareVersions(record.label.CStr(), existingVersion.CStr()) <= 0) {
            AppendLogFormat("%s was not installed because its version (%s) is not newer than %s\r\n",
                            dest.CStr(), record.label.CStr(), existingVersion.CStr());
            KeepForRemoval(record, dest);
            return false;
        }
        reason.Format("its version (%s) is newer than %s", record.label.CStr(), existingVersion.CStr());
    }
    FileDateTime existing, stamp = RecordStamp(record);
    if (ReadModifiedTimeUtc(dest, &existing)) {
        String recordDate = FormatFileDateTime(stamp);
        String existingDate = FormatFileDateTime(existing);
        if (CompareFileDateTime(stamp, existing) <= 0) {
            AppendLogFormat("%s was not installed because its date (%s) is not newer than %s.\r\n",
                            dest.CStr(), recordDate.CStr(), existingDate.CStr());
            KeepForRemoval(record, dest);
            return false;
        }
        if (!reason.IsEmpty()) reason.Append(" and ");
        reason.AppendFormat("its date (%s) is newer than %s", recordDate.CStr(), existingDate.CStr());
    }
    if (reason.IsEmpty()) {
        LogNotInstalled(dest, " is out of date and will be replaced.\r\n");
    } else {
        AppendLogConcat(dest.CStr(), " needs replacement because ", reason.CStr(), "\r\n", nullptr);
    }
    return true;
}

}  // namespace

OverwriteDecision ApplyOverwriteRules(const FileRecord& record, const String& dest) {
    OverwriteDecision decision;
    if (!PassesOverwriteMode(record, dest)) return decision;

    Freshness freshness = FileKind(record.kind)->freshness;
    if (freshness != Freshness::kNone && DestinationExists(dest)) {
        // Set before the test, so a refusal reports it as well. For a kind without a freshness
        // rule it stays false even when the file is there, and the writer then needs a product
        // flag before it may schedule a replacement at restart.
        decision.existed = true;
        bool fresh = freshness == Freshness::kByDate ? PassesDateFreshness(record, dest)
                                                     : PassesVersionThenDate(record, dest);
        if (!fresh) return decision;
    }
    decision.install = true;
    return decision;
}
