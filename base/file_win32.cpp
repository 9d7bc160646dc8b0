/*
 * Opens, reads, writes and positions one system file, either directly through its handle or
 * through a copy of the whole content in memory. Open forms the final name, calls CreateFileW with
 * retries and turns a failure into a FileError code. With kOpenInMemory the content goes into
 * image_, after which reads, writes and seeks work on image_ and cursor_ alone. Close writes a
 * modified image back to the handle, so those changes reach the disk only there. Reads and writes
 * that fail put a text into lastError_, which stays until a later failure or Open replaces it.
 */
#include "base/file.h"

#include "base/drive.h"
#include "base/error_text.h"
#include "base/file_ops.h"
#include "base/folders.h"
#include "base/path.h"

#include <windows.h>

namespace {

// Written in pieces so that one huge WriteFile never has to lock down the
// whole buffer at once (network shares and old systems refuse that).
constexpr int kWritePiece = 1048576;

// A path relative to a drive, such as "C:name", counts as well; a network path "\\server\share"
// does not, so it is never reported as a missing drive.
bool HasDrivePrefix(const String& wide) {
    wchar16 c = wide.AtW(0);
    return ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) && wide.AtW(1) == ':';
}

bool DriveMissing(const String& wide) {
    return HasDrivePrefix(wide) && !drive::ExistsW(wide);
}

bool IsReadOnlyFile(const String& wide) {
    DWORD attributes = GetFileAttributesW(wide.WStr());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

// Maps a system error to a FileError code, asking the system again where one error has several
// causes. Those queries can change the last error, so OpenFormed sets it again afterwards.
int CodeForError(DWORD error, const String& wide, bool wantWrite) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
        // Wine reports a missing drive as a missing file.
        return DriveMissing(wide) ? kFileNoSuchDrive : kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
        return DriveMissing(wide) ? kFileNoSuchDrive : kFileDirectoryMissing;
    case ERROR_INVALID_DRIVE:
        return kFileNoSuchDrive;
    case ERROR_TOO_MANY_OPEN_FILES:
        return kFileTooManyOpen;
    case ERROR_ACCESS_DENIED:
        // The read-only attribute explains a refusal only when writing was asked for; a refused
        // reader gets the plain access code.
        return wantWrite && IsReadOnlyFile(wide) ? kFileReadOnly : kFileAccessDenied;
    case ERROR_NOT_READY:
        return kFileDeviceNotReady;
    case ERROR_SHARING_VIOLATION:
        return kFileLocked;
    case ERROR_BAD_NETPATH:          // 53
    case ERROR_NETNAME_DELETED:      // 64
    case ERROR_NETWORK_ACCESS_DENIED:  // 65
    case ERROR_BAD_NET_NAME:         // 67
    case ERROR_REM_NOT_LIST:         // 51
    case ERROR_NO_NET_OR_BAD_PATH:   // 1222
        return kFileBadNetworkPath;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return kFileExists;
    case ERROR_INVALID_PARAMETER:
        return kFileInvalidParameter;
    case ERROR_INVALID_NAME:
        return kFileInvalidName;
    default:
        return kFileUnknownError;
    }
}

bool IsFolder(const String& path) {
    // An empty path counts as no folder, which makes OpenFormed fall back to the Temp folder.
    DWORD attributes = path.IsEmpty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW((LPCWSTR)path.WStr());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A new temporary file is created under a name of our choosing with
// CREATE_NEW, never taken from GetTempFileName and opened again by name: in
// between, anyone who can write the folder (the user's Temp) could put a link
// there, and an elevated installer would truncate the file it points to.
class NewTempName {
  public:
    NewTempName(const String& folder, const String& extension) : folder_(folder), extension_(extension) {
        LARGE_INTEGER counter;
        QueryPerformanceCounter(&counter);
        // Process, counter and tick count are mixed so that two programs, or two objects in one
        // program, are likely to start with different names. A clash is harmless, since CREATE_NEW
        // fails and the next name is tried.
        seed_ = GetCurrentProcessId() ^ counter.LowPart ^ GetTickCount();
    }
    // The next candidate: "FRTxxxx.tmp" (or the given extension) in the folder.
    String Next() {
        seed_ = seed_ * 1664525u + 1013904223u;
        // The upper half is taken because the low bits of such a generator repeat after few steps.
        // GetTempFileNameW uses 16 bits of the number.
        UINT unique = (seed_ >> 16) & 0xFFFF;
        wchar_t buffer[MAX_PATH + 1];
        // A number other than 0 makes GetTempFileNameW only form the name, without creating or
        // testing the file. 0 would create one, so it is replaced by 1.
        if (!GetTempFileNameW((LPCWSTR)folder_.WStr(), L"FRT", unique ? unique : 1, buffer)) return String();
        String name(reinterpret_cast<const wchar16*>(buffer));
        return extension_.IsEmpty() ? name : path::ReplaceExtensionW(name, extension_);
    }
    bool Retry(DWORD error) {
        // Only a taken name counts as an attempt; other errors go to the normal handling in
        // OpenFormed. With kAttempts 500 at most 499 further names follow the first.
        return (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) && ++attempts_ < kAttempts;
    }

  private:
    static constexpr int kAttempts = 500;
    String folder_, extension_;
    DWORD seed_;
    int attempts_ = 0;
};

} // namespace

FileRetryTiming& File::RetryTiming() {
    // One object shared by all files of the program; a change through the returned reference
    // applies to later opens.
    static FileRetryTiming timing;
    return timing;
}

File::File()
    : handle_(INVALID_HANDLE_VALUE), cursor_(0), inMemory_(false), modified_(false),
      mayRead_(false), mayWrite_(false) {}

File::~File() {
    // The result is lost here, so code that must know whether a modified image was written back
    // calls Close itself.
    Close();
}

bool File::IsOpen() const {
    return handle_ != INVALID_HANDLE_VALUE;
}

// Forgets the handle without closing it, so the callers close it first. Names and error text are
// kept and can still be read after Close or a failed Open.
void File::Reset() {
    handle_ = INVALID_HANDLE_VALUE;
    image_.Free();
    positions_.Clear();
    cursor_ = 0;
    inMemory_ = false;
    modified_ = false;
    mayRead_ = false;
    mayWrite_ = false;
}

int File::OpenW(const wchar16* name, uint32_t options, uint32_t attributes) {
    return Open(String(name), options | kOpenWideName, attributes);
}

int File::OpenRequired(const String& name, uint32_t options, uint32_t attributes) {
    return Open(name, options | kOpenRequired, attributes);
}

int File::Open(const String& name, uint32_t options, uint32_t attributes) {
    int code = OpenFormed(name, options, attributes);
    if (code != kFileOk && (options & kOpenRequired)) {
        String narrow = name_;
        // A failure before the name was formed can leave name_ empty; the message then shows the
        // name the caller passed, converted if it is wide.
        if (narrow.IsEmpty()) {
            narrow = (options & kOpenWideName) ? path::WideToNarrow(name) : name;
        }
        FatalFormat("Failed to open required file:\r\n%s\r\n\r\n%s", narrow.CStr(),
                    FileErrorText(code));
    }
    return code;
}

int File::OpenFormed(const String& name, uint32_t options, uint32_t attributes) {
    // An object that is still open is closed first, which also writes back its modified image.
    Close();
    lastError_.Clear();
    String wide = (options & kOpenWideName) ? name : path::NarrowToWide(name);
    uint32_t form = options & kNameMask;
    // This bit is also part of kNameInTemp and kNameNewTempWithExtension, so those forms get past
    // an empty name. A plain name, a given folder or a neighbouring path must not be empty.
    if (wide.IsEmpty() && !(form & kNameNewTemp)) {
        SetLastError(ERROR_INVALID_NAME);
        return kFileInvalidName;
    }
    DWORD disposition;
    switch (options & kOpenDispositionMask) {
    case kOpenExisting: disposition = OPEN_EXISTING; break;
    case kCreateNew: disposition = CREATE_NEW; break;
    case kCreateAlways: disposition = CREATE_ALWAYS; break;
    default: disposition = OPEN_ALWAYS; break;
    }
    String tempFolder, tempExtension;
    switch (form) {
    case kNameAsGiven:
        break;
    case kNameInTemp:
        wide = path::JoinW(FolderPath(SpecialFolder::Temp), wide);
        break;
    case kNameNewTemp:
        tempFolder = FolderPath(SpecialFolder::Temp);
        break;
    case kNameNewTempInFolder:
        tempFolder = wide;
        break;
    case kNameNewTempBesidePath:
        tempFolder = path::FolderW(wide);
        break;
    case kNameNewTempWithExtension:
        tempFolder = FolderPath(SpecialFolder::Temp);
        tempExtension = wide;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return kFileInvalidParameter;
    }
    bool newTemp = form != kNameAsGiven && form != kNameInTemp;
    // A folder that is not there gives way to Temp, as temporary names do.
    if (newTemp && !IsFolder(tempFolder)) tempFolder = FolderPath(SpecialFolder::Temp);
    NewTempName tempName(tempFolder, tempExtension);
    if (newTemp) {
        // Overrides the disposition bits: a temporary file has to be new, and only CREATE_NEW
        // guarantees that the name was free at the moment of creation.
        disposition = CREATE_NEW;
        wide = tempName.Next();
    }
    // Stored before the file is opened, so Name and NameW tell which path was tried even when the
    // open fails.
    nameW_ = wide;
    name_ = path::WideToNarrow(wide);
    if (wide.IsEmpty()) {
        // Without an error set, the mapping below would give kFileUnknownError instead of
        // kFileInvalidName.
        if (GetLastError() == ERROR_SUCCESS) {
            SetLastError(ERROR_INVALID_NAME);
        }
        return CodeForError(GetLastError(), wide, false);
    }

    bool wantRead = !(options & kOpenNoRead);
    bool wantWrite = !(options & kOpenNoWrite);
    DWORD access = (wantRead ? GENERIC_READ : 0) | (wantWrite ? GENERIC_WRITE : 0);
    DWORD share = ((options & kOpenShareRead) ? FILE_SHARE_READ : 0) |
                  ((options & kOpenShareWrite) ? FILE_SHARE_WRITE : 0);
    // A file opens only if the sharing of both sides allows the access of the other. A writer that
    // tolerates other writers therefore admits readers too, and a reader that shares reading
    // admits a program that has the file open for writing.
    if (wantWrite && !wantRead && (share & FILE_SHARE_WRITE)) {
        share |= FILE_SHARE_READ;
    }
    if (wantRead && !wantWrite && (share & FILE_SHARE_READ)) {
        share |= FILE_SHARE_WRITE;
    }

    const FileRetryTiming& timing = RetryTiming();
    bool retriedOnce = false;
    int sharingTries = 0;
    HANDLE h;
    for (;;) {
        h = CreateFileW(wide.WStr(), access, share, nullptr, disposition, attributes, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            break;
        }
        DWORD error = GetLastError();
        // Comes before the other retries, because a taken name needs a new name and no waiting.
        if (newTemp && tempName.Retry(error)) {
            wide = tempName.Next();
            nameW_ = wide;
            name_ = path::WideToNarrow(wide);
            continue;
        }
        // The two kinds of retry exclude each other: kOpenRetryOnce waits once after any error and
        // then gives up, even on a sharing violation.
        if (options & kOpenRetryOnce) {
            if (!retriedOnce) {
                retriedOnce = true;
                Sleep(timing.retryOnceDelayMs);
                continue;
            }
        } else if (error == ERROR_SHARING_VIOLATION && !(options & kOpenNoSharingRetry) &&
                   ++sharingTries < timing.sharingAttempts) {
            // Virus scanners and indexers hold new files for a moment.
            Sleep(timing.sharingDelayMs);
            continue;
        }
        int code = CodeForError(error, wide, wantWrite);
        SetLastError(error);
        return code;
    }

    handle_ = h;
    mayRead_ = wantRead;
    mayWrite_ = wantWrite;
    if ((options & kOpenInMemory) && !LoadMemoryImage()) {
        // Saved because CloseHandle and Reset come before the return and the caller should see why
        // the reading failed.
        DWORD error = GetLastError();
        CloseHandle(h);
        Reset();
        SetLastError(error);
        return kFileReadFailed;
    }
    if (options & kOpenAppend) {
        // Runs after the image is loaded, so in memory mode it moves cursor_ to the end of the
        // image.
        SeekFromEnd(0);
    }
    if (options & kOpenCloseAfter) {
        Close();
    }
    return kFileOk;
}

bool File::LoadMemoryImage() {
    // inMemory_ is still false here, so Size64 asks the handle and not the empty image.
    int64_t size = Size64();
    // Lengths of the image are int, so a larger file cannot be held; the limit lies just below the
    // largest int.
    if (size < 0 || size > 0x7FFFFFF0) {
        if (size >= 0) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        }
        return false;
    }
    image_.SetLenExact((int)size);
    DWORD done = 0;
    // A short read counts as failure, since an image with a missing tail would later be written
    // back as the whole file. An empty file needs no read.
    if (size > 0 && (!ReadFile(handle_, image_.Data(), (DWORD)size, &done, nullptr) ||
                     done != (DWORD)size)) {
        image_.Free();
        if (GetLastError() == ERROR_SUCCESS) {
            SetLastError(ERROR_HANDLE_EOF);
        }
        return false;
    }
    // Set only after the whole content has arrived; from here on the other methods use the image.
    inMemory_ = true;
    cursor_ = 0;
    return true;
}

bool File::Close() {
    if (!IsOpen()) {
        Reset();
        return true;
    }
    bool ok = true;
    if (inMemory_ && modified_) {
        // Loading left the handle at the end of the file, so the write-back has to start by going
        // to 0.
        ok = SeekHandle(0, FILE_BEGIN);
        const char* p = image_.CStr();
        int left = image_.Len();
        while (ok && left > 0) {
            // An image of 3000000 bytes goes out as 1048576, 1048576 and 902848 bytes.
            DWORD piece = (DWORD)(left < kWritePiece ? left : kWritePiece);
            DWORD done = 0;
            ok = WriteFile(handle_, p, piece, &done, nullptr) && done == piece;
            p += piece;
            left -= (int)piece;
        }
        // Cuts the file where the writing ended; without it an image that became shorter would
        // leave the old tail in the file. After a failed write nothing is cut.
        ok = ok && ::SetEndOfFile(handle_);
        if (!ok) {
            FailSystem(GetLastError());
        }
    }
    CloseHandle(handle_);
    Reset();
    return ok;
}

bool File::FailText(const char* text) {
    lastError_ = text;
    return false;
}

// Sets the last error again after building the text, so callers can rely on the text and on the
// code.
bool File::FailSystem(unsigned error) {
    lastError_ = ErrorTextA(error);
    SetLastError(error);
    return false;
}

// Delivers all bytes or fails; ReadUpTo is the form for an unknown rest. A size of 0 succeeds even
// on a closed file, because it is tested first.
bool File::Read(void* buffer, int size) {
    if (size == 0) {
        return true;
    }
    if (size < 0) {
        lastError_.Format("Illegal block size %d", size);
        return false;
    }
    if (!buffer) {
        return FailText("read(NULL)");
    }
    if (!IsOpen()) {
        return FailText("File not open");
    }
    if (!mayRead_) {
        return FailText("Read access denied");
    }
    if (inMemory_) {
        // A failed read in memory leaves the cursor in place, whereas a short read from the handle
        // has already moved the file position.
        if (cursor_ + size > image_.Len()) {
            return FailText("Read past end of file");
        }
        memcpy(buffer, image_.CStr() + cursor_, (size_t)size);
        cursor_ += size;
        return true;
    }
    DWORD done = 0;
    if (!ReadFile(handle_, buffer, (DWORD)size, &done, nullptr)) {
        return FailSystem(GetLastError());
    }
    if (done != (DWORD)size) {
        return FailText("Read past end of file");
    }
    return true;
}

// Returns the number of bytes read, and 0 both at the end of the file and on an error. A size of 0
// counts as an error here, unlike in Read.
int File::ReadUpTo(void* buffer, int size) {
    if (size <= 0) {
        lastError_.Format("Illegal block size %d", size);
        return 0;
    }
    if (!buffer) {
        FailText("NULL block pointer");
        return 0;
    }
    if (!IsOpen()) {
        FailText("File not open");
        return 0;
    }
    if (!mayRead_) {
        FailText("Read access denied");
        return 0;
    }
    if (inMemory_) {
        int64_t left = image_.Len() - cursor_;
        // With 10 bytes in the image, the cursor at 8 and a size of 5, two bytes are delivered. A
        // cursor past the end gives 0.
        int n = left <= 0 ? 0 : (left < size ? (int)left : size);
        if (n > 0) {
            memcpy(buffer, image_.CStr() + cursor_, (size_t)n);
            cursor_ += n;
        }
        return n;
    }
    DWORD done = 0;
    if (!ReadFile(handle_, buffer, (DWORD)size, &done, nullptr)) {
        FailSystem(GetLastError());
        return 0;
    }
    return (int)done;
}

bool File::ReadAll(String& out) {
    int64_t size = Size64();
    if (size < 0) {
        return FailSystem(GetLastError());
    }
    if (size > 0x7FFFFFF0) {
        return FailText(FileErrorText(kFileTooLarge));
    }
    // The cast is covered by the limit above. Afterwards the position is at the end of the file,
    // not where it was before the call.
    return ReadRange(0, (int)size, out);
}

bool File::ReadRange(int64_t offset, int length, String& out) {
    // Read into a local string first, so out keeps its old content when seeking or reading fails.
    String data;
    data.SetLenExact(length);
    if (!Seek64(offset) || !Read(data.Data(), length)) {
        return false;
    }
    out.TakeOver(data);
    return true;
}

bool File::Write(const void* buffer, int size) {
    if (size == 0) {
        return true;
    }
    if (size < 0) {
        return FailText("Illegal block size");
    }
    if (!IsOpen()) {
        return FailText("File not open");
    }
    if (!mayWrite_) {
        return FailText("Write access denied");
    }
    if (inMemory_) {
        int64_t end = cursor_ + size;
        // Checked before the image changes, so a write that would grow too large leaves content
        // and cursor as they were.
        if (end > 0x7FFFFFF0) {
            return FailText(FileErrorText(kFileTooLarge));
        }
        if (end > image_.Len()) {
            int oldLen = image_.Len();
            image_.Splice(oldLen, 0, nullptr, (int)end - oldLen);
            // A seek may have put the cursor past the end. With 10 bytes, the cursor at 15 and 5
            // bytes to write, the image grows to 20, bytes 10 to 14 become zero and the data fills
            // 15 to 19.
            if (cursor_ > oldLen) {
                memset(image_.Data() + oldLen, 0, (size_t)(cursor_ - oldLen));
            }
        }
        memcpy(image_.Data() + cursor_, buffer, (size_t)size);
        cursor_ = end;
        // Without this mark Close would drop the change, since it writes back only a modified
        // image.
        modified_ = true;
        return true;
    }
    const char* p = (const char*)buffer;
    // Pieces written before a failure stay in the file, and its position stays behind them.
    while (size > 0) {
        DWORD piece = (DWORD)(size < kWritePiece ? size : kWritePiece);
        DWORD done = 0;
        if (!WriteFile(handle_, p, piece, &done, nullptr)) {
            return FailSystem(GetLastError());
        }
        if (done != piece) {
            return FailText("Not all data could be written");
        }
        p += piece;
        size -= (int)piece;
    }
    return true;
}

bool File::Write(const String& data) {
    return Write(data.CStr(), data.Len());
}

bool File::WriteAll(const String& data) {
    // The order makes the content exact: writing "abc" over a file of ten bytes and cutting at the
    // position leaves three. If the write fails, the end is not moved.
    return Seek64(0) && Write(data) && SetEndOfFile();
}

bool File::SeekHandle(int64_t distance, unsigned method) {
    LARGE_INTEGER d;
    d.QuadPart = distance;
    if (!SetFilePointerEx(handle_, d, nullptr, method)) {
        return FailSystem(GetLastError());
    }
    return true;
}

bool File::Seek(uint32_t position) {
    return Seek64((int64_t)position);
}

bool File::Seek64(int64_t position) {
    if (!IsOpen()) {
        return FailText("File not open");
    }
    if (inMemory_) {
        if (position < 0) {
            return FailSystem(ERROR_NEGATIVE_SEEK);
        }
        // A position past the end is accepted, as the system does for a handle; Read then fails,
        // ReadUpTo gives 0 and Write fills the gap.
        cursor_ = position;
        return true;
    }
    return SeekHandle(position, FILE_BEGIN);
}

bool File::SeekRelative(int64_t delta) {
    if (inMemory_) {
        // Going through Seek64 applies its test for negative positions to the computed one.
        return Seek64(cursor_ + delta);
    }
    return IsOpen() ? SeekHandle(delta, FILE_CURRENT) : FailText("File not open");
}

bool File::SeekFromEnd(int64_t delta) {
    if (inMemory_) {
        // The delta is added to the length, so -4 in an image of 10 bytes gives position 6.
        return Seek64(image_.Len() + delta);
    }
    return IsOpen() ? SeekHandle(delta, FILE_END) : FailText("File not open");
}

int64_t File::Tell() {
    if (inMemory_) {
        return cursor_;
    }
    LARGE_INTEGER zero, now;
    zero.QuadPart = 0;
    // Moving by 0 from the current position changes nothing but returns where the handle stands.
    if (!IsOpen() || !SetFilePointerEx(handle_, zero, &now, FILE_CURRENT)) {
        return -1;
    }
    return now.QuadPart;
}

int File::Size() {
    if (inMemory_) {
        return image_.Len();
    }
    // The size is found by going to the end of the file, so the old position is noted first and
    // restored afterwards.
    int64_t here = Tell();
    if (here < 0 || !SeekHandle(0, FILE_END)) {
        return -1;
    }
    int64_t end = Tell();
    SeekHandle(here, FILE_BEGIN);
    return (int)end;
}

int64_t File::Size64() {
    if (inMemory_) {
        return image_.Len();
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!IsOpen() || !GetFileInformationByHandle(handle_, &info)) {
        return -1;
    }
    // The system gives the size in two halves of 32 bits; a high half of 1 and a low half of 5
    // make 4294967301.
    return ((int64_t)info.nFileSizeHigh << 32) | info.nFileSizeLow;
}

bool File::PositionInside() {
    int64_t here = Tell();
    // The end itself is outside: in a file of 10 bytes position 9 is inside and 10 is not. A
    // closed file gives -1 from Tell and so false.
    return here >= 0 && here < Size64();
}

void File::SavePosition() {
    // Positions form a stack, so saves and restores can be nested. Opening or closing the file
    // empties it.
    positions_.Add(Tell());
}

bool File::RestorePosition() {
    if (positions_.Count() == 0) {
        return false;
    }
    int64_t position = positions_[positions_.Count() - 1];
    // Removed before the seek, so a saved position is used up even if going there fails.
    positions_.RemoveAt(positions_.Count() - 1);
    return Seek64(position);
}

bool File::SetEndOfFile() {
    if (!IsOpen()) {
        return FailText("File not open");
    }
    if (!mayWrite_) {
        return FailText("Write access denied");
    }
    if (inMemory_) {
        // In memory mode this only shortens: a cursor past the end leaves the image as it is until
        // a Write extends it.
        if (cursor_ < image_.Len()) {
            image_.SetLen((int)cursor_);
            modified_ = true;
        }
        return true;
    }
    return ::SetEndOfFile(handle_) ? true : FailSystem(GetLastError());
}

bool File::SetCreationTime(uint64_t fileTime) {
    FILETIME ft;
    ft.dwLowDateTime = (DWORD)fileTime;
    ft.dwHighDateTime = (DWORD)(fileTime >> 32);
    // The null pointers leave the other two times unchanged. The handle needs write access, so a
    // file opened with kOpenNoWrite gives false.
    return IsOpen() && SetFileTime(handle_, &ft, nullptr, nullptr);
}

bool File::SetLastWriteTime(uint64_t fileTime) {
    FILETIME ft;
    ft.dwLowDateTime = (DWORD)fileTime;
    ft.dwHighDateTime = (DWORD)(fileTime >> 32);
    // Buffered data written later would stamp the file with the time of the
    // flush instead.
    if (!IsOpen() || !FlushFileBuffers(handle_)) {
        return false;
    }
    // Comes after the flush; FlushFileBuffers needs write access too, so a file opened for reading
    // only has already returned false.
    return SetFileTime(handle_, nullptr, nullptr, &ft) != FALSE;
}
