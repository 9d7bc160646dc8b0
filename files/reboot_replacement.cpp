#include "files/reboot_replacement.h"

#include <windows.h>

#include "base/error_text.h"
#include "base/file.h"
#include "base/file_ops.h"
#include "base/path.h"
#include "files/destination_facts.h"
#include "package/corrupt_report.h"
#include "package/session_values.h"

namespace {

bool WriteStaged(const String& tempW, ContentSource& content) {
    File file;
    if (file.Open(tempW, kCreateAlways | kOpenWideName) != kFileOk) return false;
    bool ok = content.WriteTo(file);
    DWORD error = GetLastError();
    file.Close();
    SetLastError(error);
    return ok;
}

// The stamp as UTC on both times.
void StampStaged(const String& tempW, const FileDateTime& stamp) {
    SYSTEMTIME st = {};
    st.wYear = WORD(stamp.year);
    st.wMonth = WORD(stamp.month);
    st.wDay = WORD(stamp.day);
    st.wHour = WORD(stamp.hour);
    st.wMinute = WORD(stamp.minute);
    st.wSecond = WORD(stamp.second);
    FILETIME ft;
    if (!SystemTimeToFileTime(&st, &ft)) return;
    uint64_t value = (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    File file;
    if (file.Open(tempW, kOpenExisting | kOpenWideName) != kFileOk) return;
    file.SetCreationTime(value);
    file.SetLastWriteTime(value);
}

}  // namespace

// No access of its own: created in the destination's folder, the staged file
// already has that folder's inherited access list, the one the moved file
// will have. A wider grant would let any user change its content before the
// restart puts it in place, often as a system file run with full rights.
void ResetStagedFile(const String& tempW) {
    file::ChangeAttributesW(tempW, 0, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
}

bool ScheduleReplacement(const String& path, const char* content, int length, const FileDateTime& stamp,
                         String& message) {
    MemoryContent source(content, length);
    return ScheduleReplacement(path, source, stamp, message);
}

bool ScheduleReplacement(const String& path, ContentSource& content, const FileDateTime& stamp, String& message) {
    String pathW = path::NarrowToWide(path);
    String tempW = file::TempNameW(path::FolderW(pathW), String());
    if (tempW.IsEmpty() || !WriteStaged(tempW, content)) {
        DWORD error = GetLastError();
        if (!tempW.IsEmpty()) file::DeleteW(tempW);
        if (content.CorruptCode() != 0) pkg::ReportCorruptPackage(content.CorruptCode());
        message.AppendFormat(
            "Failed to register '%s' for replacement because no temporary file could be created.\r\n%s\r\n\r\n",
            path.CStr(), ErrorTextA(error).CStr());
        return false;
    }
    if (IsCompleteStamp(stamp)) StampStaged(tempW, stamp);
    return ScheduleStagedReplacement(path, tempW, message);
}

bool ScheduleStagedReplacement(const String& path, const String& tempW, String& message) {
    String pathW = path::NarrowToWide(path);
    ResetStagedFile(tempW);
    String shortW = path::ShortNameW(tempW);
    String tempNarrow = path::WideToNarrow(shortW);
    if (!file::MoveW(shortW, pathW, kMoveAtRestart)) {
        DWORD error = GetLastError();
        message.AppendFormat("Failed to register '%s' for replacement with temporary file '%s'\r\n%s\r\n\r\n",
                             path.CStr(), tempNarrow.CStr(), ErrorTextA(error).CStr());
        file::DeleteW(tempW);
        return false;
    }
    SetRestartFlag(true);
    message.AppendFormat(
        "\"%s\" was successfully registered for replacement.\r\nTemporary file is \"%s\"\r\nReboot will be "
        "required.\r\n\r\n",
        path.CStr(), tempNarrow.CStr());
    return true;
}
