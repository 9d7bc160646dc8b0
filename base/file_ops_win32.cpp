/*
 * Carries out file and folder operations on UTF-16 paths; the narrow forms convert their paths and
 * call the wide ones. The system's last error carries the reason of a failure, so helpers save it
 * or set it again where another call could change it. DeleteW and MoveW hand work that has to wait
 * for a restart to DeleteAtRestart and MoveAtRestart, which try MoveFileExW on NT and otherwise
 * the legacy rename list. MoveW clears an existing target through DeleteW and makes folders
 * through dir::CreateForFileW, and dir::RemoveW uses DeleteW for the shell's own files.
 */
#include "base/ole.h"
#include "base/file_ops.h"

#include "base/file.h"
#include "base/folders.h"
#include "base/path.h"
#include "base/reboot_list.h"
#include "base/sysinfo.h"

#include <windows.h>
#include <shellapi.h>

namespace {

String Wide(const String& narrow) {
    return path::NarrowToWide(narrow);
}

// The system gives the first code when the last part of a path is missing and the second when a
// folder on the way is; for a delete both mean that nothing is there.
bool IsMissingError(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool FailWith(DWORD error) {
    SetLastError(error);
    return false;
}

// Short ANSI form of a path for the legacy list; the path itself when it has
// no short form (a target that does not exist yet).
String LegacyPath(const String& wide) {
    String shortName = path::ShortNameW(wide);
    String narrow;
    shortName.ToNarrow(narrow, -1, "?");
    return narrow;
}

// On success the last error is ERROR_BUSY, so a caller can tell a scheduled delete from one
// already done. A null target tells MoveFileExW to delete; the legacy list expresses the same as a
// rename to "NUL".
bool DeleteAtRestart(const String& wide) {
    DWORD error = ERROR_CALL_NOT_IMPLEMENTED;
    if (GetSystemVersion().IsNT()) {
        if (MoveFileExW(wide.WStr(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) {
            SetLastError(ERROR_BUSY);
            return true;
        }
        // Kept before LegacyListAvailable runs, so that the caller gets the reason MoveFileExW
        // failed.
        error = GetLastError();
        if (!reboot::LegacyListAvailable()) {
            return FailWith(error);
        }
    }
    if (!reboot::AddLegacyRename(String("NUL"), LegacyPath(wide))) {
        return false;
    }
    SetLastError(ERROR_BUSY);
    return true;
}

// Works like DeleteAtRestart but with a real target, which may exist and is then replaced at the
// restart. AddLegacyRename takes the target first and the source second, the reverse of
// MoveFileExW.
bool MoveAtRestart(const String& source, const String& target) {
    if (GetSystemVersion().IsNT()) {
        if (MoveFileExW(source.WStr(), target.WStr(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_DELAY_UNTIL_REBOOT)) {
            SetLastError(ERROR_BUSY);
            return true;
        }
        if (!reboot::LegacyListAvailable()) {
            return false;
        }
    }
    if (!reboot::AddLegacyRename(LegacyPath(target), LegacyPath(source))) {
        return false;
    }
    SetLastError(ERROR_BUSY);
    return true;
}

// Same volume serial number and file index: two names of one file.
bool SameFile(const String& a, const String& b) {
    // Names that differ at most in case match without opening anything. Other pairs, such as a
    // short and a long name or two hard links, need the comparison by file index below.
    if (a.EqualsIW(b.WStr())) {
        return true;
    }
    File fa, fb;
    // Sharing everything lets the open succeed beside other users of the file, and without the
    // sharing retries a locked file costs no waiting. A file that cannot be opened counts as a
    // different one.
    uint32_t options = kOpenExisting | kOpenNoWrite | kOpenShareRead | kOpenShareWrite |
                       kOpenNoSharingRetry | kOpenWideName;
    if (fa.Open(a, options) != kFileOk || fb.Open(b, options) != kFileOk) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION ia, ib;
    return GetFileInformationByHandle(fa.Handle(), &ia) &&
           GetFileInformationByHandle(fb.Handle(), &ib) &&
           ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

} // namespace

namespace file {

bool ExistsW(const String& path) {
    File f;
    // Asking for neither read nor write access queries the file without touching its data. The
    // handle is closed again at once, so only the code is left to judge by.
    int code = f.Open(path, kOpenExisting | kOpenNoRead | kOpenNoWrite | kOpenShareRead |
                                kOpenShareWrite | kOpenCloseAfter | kOpenWideName);
    return code == kFileOk || code == kFileLocked || code == kFileAccessDenied;
}

uint32_t AttributesW(const String& path) {
    if (path.IsEmpty()) {
        SetLastError(ERROR_INVALID_NAME);
        return kInvalidAttributes;
    }
    return GetFileAttributesW(path.WStr());
}

bool IsReadOnlyW(const String& path) {
    uint32_t attributes = AttributesW(path);
    // kInvalidAttributes has all bits set, so without the first test a missing file would pass for
    // a read-only one.
    return attributes != kInvalidAttributes && (attributes & FILE_ATTRIBUTE_READONLY);
}

bool ChangeAttributesW(const String& path, uint32_t value, uint32_t mask) {
    uint32_t old = AttributesW(path);
    if (old == kInvalidAttributes) {
        return false;
    }
    // Bits outside the mask keep their old value: with old 0x21, value 0 and mask 0x1 the result
    // is 0x20, so read-only goes and archive stays.
    uint32_t wanted = (value & mask) | (old & ~mask);
    return wanted == old || SetFileAttributesW(path.WStr(), wanted);
}

bool SetReadOnlyW(const String& path, bool readOnly) {
    return ChangeAttributesW(path, readOnly ? FILE_ATTRIBUTE_READONLY : 0,
                             FILE_ATTRIBUTE_READONLY);
}

bool CopyW(const String& source, const String& target, uint32_t options) {
    return CopyFileW(source.WStr(), target.WStr(), (options & kCopyFailIfExists) != 0);
}

// The order of the tests matters: a missing file and a file that must be empty are settled before
// any attribute is changed, and the read-only attribute is cleared before any of the three ways of
// deleting runs.
bool DeleteW(const String& path, uint32_t options) {
    if (path.IsEmpty()) {
        return FailWith(ERROR_INVALID_NAME);
    }
    WIN32_FILE_ATTRIBUTE_DATA data;
    // One query answers whether the path exists, how large it is and which attributes it has. If
    // it fails for another reason than a missing file, the delete is still tried and reports its
    // own error.
    bool found = GetFileAttributesExW(path.WStr(), GetFileExInfoStandard, &data) != FALSE;
    if (!found && IsMissingError(GetLastError()) && (options & kDeleteMissingOk)) {
        return true;
    }
    if (found && (options & kDeleteOnlyIfEmpty) &&
        (data.nFileSizeLow != 0 || data.nFileSizeHigh != 0)) {
        return FailWith(ERROR_FILE_EXISTS);
    }
    // DeleteFileW refuses a read-only file with access denied. With kDeleteKeepReadOnly the
    // attribute stays, so such a file survives the direct delete.
    if (found && !(options & kDeleteKeepReadOnly) &&
        (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) {
        SetFileAttributesW(path.WStr(), data.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
    }
    if (options & kDeleteToRecycleBin) {
        // The shell wants a list: the path followed by two NULs.
        String list(path);
        list.AppendCharW(0);
        InitializeOle();
        SHFILEOPSTRUCTW op = {};
        op.wFunc = FO_DELETE;
        op.pFrom = list.WStr();
        // FOF_ALLOWUNDO is what sends the file to the Recycle Bin instead of deleting it outright.
        // The other flags suppress questions, progress and error windows, so a failure shows only
        // in the result.
        op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
        int result = SHFileOperationW(&op);
        if (result != 0) {
            return FailWith((DWORD)result);
        }
        return true;
    }
    if (options & kDeleteAtRestart) {
        return DeleteAtRestart(path);
    }
    if (DeleteFileW(path.WStr())) {
        return true;
    }
    DWORD error = GetLastError();
    // The file can vanish between the query above and this delete. A missing file is never
    // scheduled for the restart, whatever the options say.
    if (IsMissingError(error)) {
        return (options & kDeleteMissingOk) ? true : FailWith(error);
    }
    if (options & kDeleteAtRestartOnFail) {
        return DeleteAtRestart(path);
    }
    return FailWith(error);
}

// Forms the final target first, then checks source and target, and only then removes an existing
// target, creates the folder and moves. A refused move therefore leaves the old target alone.
bool MoveW(const String& sourcePath, const String& targetPath, uint32_t options) {
    if (sourcePath.IsEmpty() || targetPath.IsEmpty()) {
        return FailWith(ERROR_INVALID_NAME);
    }
    String source(sourcePath);
    String target(targetPath);
    // Completion comes before the source's name is added. With source "C:\data\a.txt", target
    // "old" and both options, the target becomes "C:\data\old" and then "C:\data\old\a.txt". A
    // target that cannot be completed is used as given.
    if (options & kMoveCompleteTarget) {
        String completed;
        if (path::CompleteW(target, path::FolderW(source), completed)) {
            target.TakeOver(completed);
        }
    }
    if (options & kMoveIntoFolder) {
        target = path::JoinW(target, path::NameW(source));
    }
    // Tested before the target is touched; otherwise a move from a missing source would still
    // delete the existing target.
    if (GetFileAttributesW(source.WStr()) == INVALID_FILE_ATTRIBUTES) {
        return FailWith(ERROR_FILE_NOT_FOUND);
    }
    // An exact comparison on purpose: "Readme.txt" to "README.TXT" must go on to the rename.
    if (source.Equals(target)) {
        return true;
    }
    // When both names lead to one file, deleting the target would delete the source too, so the
    // checks and the delete are skipped.
    if (!SameFile(source, target)) {
        DWORD targetAttributes = GetFileAttributesW(target.WStr());
        bool targetExists = targetAttributes != INVALID_FILE_ATTRIBUTES;
        if ((options & kMoveTargetMustExist) && !targetExists) {
            return FailWith(ERROR_FILE_NOT_FOUND);
        }
        if ((options & kMoveFailIfExists) && targetExists) {
            return FailWith(ERROR_FILE_EXISTS);
        }
        // Must come before DeleteW, which clears the read-only attribute and would remove the
        // protected target.
        if ((options & kMoveFailIfReadOnly) && targetExists &&
            (targetAttributes & FILE_ATTRIBUTE_READONLY)) {
            return FailWith(ERROR_ACCESS_DENIED);
        }
        // MoveFileW does not overwrite, so the old target has to go first. A move at restart
        // leaves it in use until then and replaces it by MOVEFILE_REPLACE_EXISTING.
        if (targetExists && !(options & kMoveAtRestart) &&
            !DeleteW(target, kDeleteMissingOk)) {
            return false;
        }
    }
    if ((options & kMoveCreateFolder) && !dir::CreateForFileW(target)) {
        return false;
    }
    if (options & kMoveAtRestart) {
        return MoveAtRestart(source, target);
    }
    return MoveFileW(source.WStr(), target.WStr()) != FALSE;
}

String TempNameW(const String& folder, const String& extension, uint32_t options) {
    String dirPath = folder.IsEmpty() ? FolderPath(SpecialFolder::Temp) : folder;
    String last;
    wchar_t buffer[MAX_PATH + 1];
    for (int attempt = 0; attempt < 100; attempt++) {
        // With 0 as the number GetTempFileNameW finds a free name and creates the empty file
        // itself, which reserves the name.
        if (!GetTempFileNameW(dirPath.WStr(), L"FRT", 0, buffer)) {
            if (options & kTempNameOnlyInFolder) {
                return String();
            }
            // The fallback stays in force: later attempts start in the Temp folder as well.
            dirPath = FolderPath(SpecialFolder::Temp);
            if (!GetTempFileNameW(dirPath.WStr(), L"FRT", 0, buffer)) {
                continue;
            }
        }
        last = String(buffer);
        if (extension.IsEmpty()) {
            return last;
        }
        String wanted = path::ReplaceExtensionW(last, extension);
        // MoveFileW fails when the wanted name exists, so no other file is overwritten and the
        // next attempt draws a new name.
        if (MoveFileW(last.WStr(), wanted.WStr())) {
            return wanted;
        }
        // Leave no empty "FRT*.tmp" behind for each name that was taken.
        DeleteFileW(last.WStr());
    }
    return last;
}

String TempFileWithExtensionW(const String& extension) {
    for (int attempt = 0; attempt < 500; attempt++) {
        String temp = TempNameW(String(), String());
        if (temp.IsEmpty()) {
            continue;
        }
        String wanted = path::ReplaceExtensionW(temp, extension);
        // A name taken between MoveW's own test and its rename fails too, because MoveFileW does
        // not overwrite. The temporary file is then deleted and a new one drawn.
        if (MoveW(temp, wanted, kMoveFailIfExists)) {
            return wanted;
        }
        DeleteFileW(temp.WStr());
    }
    return String();
}

// Narrow forms.
bool Exists(const String& p) { return ExistsW(Wide(p)); }
uint32_t Attributes(const String& p) { return AttributesW(Wide(p)); }
bool IsReadOnly(const String& p) { return IsReadOnlyW(Wide(p)); }
bool ChangeAttributes(const String& p, uint32_t v, uint32_t m) {
    return ChangeAttributesW(Wide(p), v, m);
}
bool SetReadOnly(const String& p, bool readOnly) { return SetReadOnlyW(Wide(p), readOnly); }
bool Copy(const String& s, const String& t, uint32_t o) { return CopyW(Wide(s), Wide(t), o); }
bool Delete(const String& p, uint32_t o) { return DeleteW(Wide(p), o); }
bool Move(const String& s, const String& t, uint32_t o) { return MoveW(Wide(s), Wide(t), o); }
bool Replace(const String& s, const String& t) {
    String source = Wide(s), target = Wide(t);
    if (source.IsEmpty() || target.IsEmpty()) return FailWith(ERROR_INVALID_NAME);
    // Copying is not allowed by the flags, so a target on another volume fails instead of being
    // written bit by bit in view of readers. MOVEFILE_WRITE_THROUGH returns only once the move has
    // reached the disk.
    return MoveFileExW(source.WStr(), target.WStr(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
String TempName(const String& folder, const String& extension, uint32_t options) {
    return path::WideToNarrow(TempNameW(Wide(folder), Wide(extension), options));
}
String TempFileWithExtension(const String& extension) {
    return path::WideToNarrow(TempFileWithExtensionW(Wide(extension)));
}

} // namespace file

namespace dir {

namespace {

bool IsShellFileName(const wchar_t* name) {
    // Compared without regard to case, since the shell's files also appear as "Thumbs.db".
    return lstrcmpiW(name, L"thumbs.db") == 0 || lstrcmpiW(name, L"desktop.ini") == 0;
}

// A folder that cannot be listed counts as holding more: nothing is deleted
// from it on a guess.
bool HoldsMoreThanShellFiles(const String& folder) {
    String pattern = path::JoinW(folder, String(L"*"));
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern.WStr(), &found);
    // A missing folder holds nothing, so RemoveW goes on and lets RemoveDirectoryW report it.
    if (search == INVALID_HANDLE_VALUE) return !IsMissingError(GetLastError());
    bool more = false;
    do {
        const wchar_t* name = found.cFileName;
        // In a do-while loop continue jumps to the condition, so the next entry is still fetched.
        if (lstrcmpW(name, L".") == 0 || lstrcmpW(name, L"..") == 0) continue;
        // A subfolder counts as more even when it bears one of the shell file names.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !IsShellFileName(name)) more = true;
    } while (!more && FindNextFileW(search, &found));
    FindClose(search);
    return more;
}

}  // namespace

bool ExistsW(const String& path) {
    if (path.IsEmpty()) {
        return FailWith(ERROR_INVALID_NAME);
    }
    // One attribute query, answered without a server round trip under Wine,
    // where entering the folder and back costs three.
    DWORD attributes = GetFileAttributesW(path.WStr());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // A folder we may not look into is still there.
        return GetLastError() == ERROR_ACCESS_DENIED;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return true;
    return FailWith(ERROR_DIRECTORY);  // what entering a file answers
}

String CurrentW() {
    String out;
    DWORD size = 99;
    for (;;) {
        out.SetLenW((int)size);
        // On success the result is the length without the NUL, otherwise the size needed with it.
        // A path of 120 characters gives 121 for the first size of 99, and the second round
        // returns 120, which fits.
        DWORD n = GetCurrentDirectoryW(size, out.WData());
        if (n == 0) {
            return String();
        }
        if (n < size) {
            out.SetLenW((int)n);
            return out;
        }
        size = n;
    }
}

bool SetCurrentW(const String& path) {
    return SetCurrentDirectoryW(path.WStr()) != FALSE;
}

bool CreateW(const String& path) {
    if (path.IsEmpty()) {
        return FailWith(ERROR_DIRECTORY);
    }
    if (ExistsW(path)) {
        return true;
    }
    String parent;
    // Parents are created from the top down by recursion. A drive root such as "C:\" has 3
    // characters, so the length test ends the recursion there.
    if (path::ParentW(path, parent) && parent.WLen() >= 4 && !ExistsW(parent) &&
        !CreateW(parent)) {
        return false;
    }
    CreateDirectoryW(path.WStr(), nullptr);
    DWORD error = GetLastError();
    // Existence decides, not the result of CreateDirectoryW, so a folder that another process made
    // in the meantime is a success. The error is kept across ExistsW, which can change it.
    bool ok = ExistsW(path);
    SetLastError(error);
    return ok;
}

bool CreateForFileW(const String& filePath) {
    String folder = path::FolderW(filePath);
    // A path without a folder part needs nothing created and counts as success.
    return folder.IsEmpty() || CreateW(folder);
}

bool RemoveW(const String& path, uint32_t options) {
    // Three characters or fewer cover "C:\", "C:" and the empty path.
    if (path.WLen() <= 3) {
        return FailWith(ERROR_BAD_PATHNAME);
    }
    if (!(options & kRemoveDirKeepShellFiles)) {
        // The shell leaves these in folders it has shown; they go only with
        // a folder that goes, never from one that stays.
        if (HoldsMoreThanShellFiles(path)) return FailWith(ERROR_DIR_NOT_EMPTY);
        // The results are not checked: a file that stays makes RemoveDirectoryW fail, and that
        // error is reported.
        file::DeleteW(path::JoinW(path, String(L"thumbs.db")), kDeleteMissingOk);
        file::DeleteW(path::JoinW(path, String(L"desktop.ini")), kDeleteMissingOk);
    }
    String folder(path);
    folder.RemoveTrailingCharW('\\');
    if (RemoveDirectoryW(folder.WStr())) {
        return true;
    }
    DWORD error = GetLastError();
    // Both codes mean a missing folder; callers get just one of them.
    return FailWith(error == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : error);
}

bool Exists(const String& p) { return ExistsW(Wide(p)); }
String Current() { return path::WideToNarrow(CurrentW()); }
bool SetCurrent(const String& p) { return SetCurrentW(Wide(p)); }
bool Create(const String& p) { return CreateW(Wide(p)); }
bool CreateForFile(const String& p) { return CreateForFileW(Wide(p)); }
bool Remove(const String& p, uint32_t o) { return RemoveW(Wide(p), o); }

} // namespace dir
