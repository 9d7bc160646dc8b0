/*
 * Gathers facts about an existing destination file and converts package time stamps to file time
 * stamps. The functions keep no state and can be called in any order.
 */
#include "files/destination_facts.h"

#include "base/file_ops.h"
#include "base/file_version.h"
#include "base/folder_listing.h"
#include "base/path.h"

bool DestinationExists(const String& path) {
    return file::Exists(path) || dir::Exists(path);
}

bool ReadModifiedTimeUtc(const String& path, FileDateTime* out) {
    // A directory entry can be read even while another program holds the
    // file open exclusively.
    Vector<FileInfo> entries;
    ListFolder(path, entries, kListFolders | kListNoMessages);
    // With no entry, or several, *out stays untouched; with one it is filled even if the date
    // proves missing.
    if (entries.Count() != 1) return false;
    *out = entries[0].lastWriteTime;
    return out->HasDate();
}

String ReadFileVersionText(const String& path) { return file::VersionText(path); }

// The fields are copied as they are, with no time zone conversion.
FileDateTime StampFromPackage(const pkg::PackageDateTime& time) {
    FileDateTime stamp;
    stamp.year = time.year;
    stamp.month = time.month;
    stamp.day = time.day;
    stamp.hour = time.hour;
    stamp.minute = time.minute;
    stamp.second = time.second;
    return stamp;
}

FileDateTime RecordStamp(const pkg::FileRecord& record) { return StampFromPackage(record.time); }

bool IsCompleteStamp(const FileDateTime& stamp) { return stamp.HasDate() && stamp.HasTime(); }

// "C:\App\" equals "c:\app". Only text is compared, so a path spelled through ".." differs.
bool PathsEqual(const String& a, const String& b) {
    String wa = path::NarrowToWide(a), wb = path::NarrowToWide(b);
    wa.RemoveTrailingCharW(L'\\');
    wb.RemoveTrailingCharW(L'\\');
    return wa.EqualsIW(wb.WStr());
}
