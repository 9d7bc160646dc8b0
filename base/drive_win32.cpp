/*
 * Answers questions about the drive or volume a path lies on. The wide functions do the work: each
 * takes the drive letter or a root built from the path, asks the system, and turns the reply into
 * bits, byte counts or a VolumeInfo. The narrow functions convert the path and call their wide
 * twins, and the volume query also converts the texts it gets back. Existence and kind need a
 * drive letter, while the size and volume queries also accept paths without one.
 */
#include "base/drive.h"

#include "base/dll.h"
#include "base/path.h"

#include <windows.h>

namespace {

// "X:\" for a path with a drive letter; otherwise the path's own folder, so
// that network paths still reach their share.
String RootOf(const String& path) {
    wchar16 letter = path::DriveLetterW(path);
    String root;
    if (letter) {
        root.AppendCharW(letter);
        root.AppendW(L":\\");
    } else {
        root = path;
        // The volume functions expect a closing backslash, above all on a share such as
        // "\\server\share\".
        root.EnsureTrailingCharW('\\');
    }
    return root;
}

typedef BOOL(WINAPI* GetDiskFreeSpaceExFn)(LPCWSTR, PULARGE_INTEGER, PULARGE_INTEGER,
                                           PULARGE_INTEGER);

} // namespace

namespace drive {

bool ExistsW(const String& path) {
    wchar16 letter = path::DriveLetterW(path);
    if (!letter) {
        return false;
    }
    wchar_t root[] = {letter, ':', '\\', 0};
    // A drive of unknown type counts as existing here, although KindW gives 0 for it.
    return GetDriveTypeW(root) != DRIVE_NO_ROOT_DIR;
}

int KindW(const String& path) {
    wchar16 letter = path::DriveLetterW(path);
    if (!letter) {
        return 0;
    }
    wchar_t root[] = {letter, ':', '\\', 0};
    switch (GetDriveTypeW(root)) {
    case DRIVE_REMOVABLE: return kDriveExists | kDriveRemovable;
    case DRIVE_FIXED: return kDriveExists | kDriveFixed;
    case DRIVE_REMOTE: return kDriveExists | kDriveRemote;
    // A CD-ROM also counts as removable: 0x1 + 0x4 + 0x8 = 13.
    case DRIVE_CDROM: return kDriveExists | kDriveRemovable | kDriveCd;
    case DRIVE_RAMDISK: return kDriveExists | kDriveRam;
    default: return 0;
    }
}

bool FreeSpaceW(const String& path, uint64_t* freeBytes, uint64_t* totalBytes) {
    String root = RootOf(path);
    // Looked up on the first call and kept, including a null result, which sends later calls
    // straight to the older function.
    static GetDiskFreeSpaceExFn getEx =
        SystemFunction<GetDiskFreeSpaceExFn>(L"kernel32.dll", "GetDiskFreeSpaceExW");
    if (getEx) {
        ULARGE_INTEGER available, total, totalFree;
        // The first figure is what the calling user may still use; with disk quotas it can be less
        // than the volume's whole free space, which is not reported.
        if (getEx(root.WStr(), &available, &total, &totalFree)) {
            if (freeBytes) {
                *freeBytes = available.QuadPart;
            }
            if (totalBytes) {
                *totalBytes = total.QuadPart;
            }
            return true;
        }
        // Just a missing implementation leads on to the older function; a real failure, such as an
        // empty drive, ends here with its error kept.
        if (GetLastError() != ERROR_CALL_NOT_IMPLEMENTED) {
            return false;
        }
    }
    DWORD sectorsPerCluster, bytesPerSector, freeClusters, clusters;
    if (!GetDiskFreeSpaceW(root.WStr(), &sectorsPerCluster, &bytesPerSector, &freeClusters,
                           &clusters)) {
        return false;
    }
    // Widened before multiplying, so the products below are 64-bit: 8 sectors of 512 bytes make
    // 4096, and 2,000,000 such clusters already exceed 32 bits.
    uint64_t cluster = (uint64_t)sectorsPerCluster * bytesPerSector;
    if (freeBytes) {
        *freeBytes = cluster * freeClusters;
    }
    if (totalBytes) {
        *totalBytes = cluster * clusters;
    }
    return true;
}

int64_t ClusterSizeW(const String& path) {
    DWORD sectorsPerCluster, bytesPerSector, freeClusters, clusters;
    // The temporary root lives until the whole call expression ends, so its text pointer stays
    // valid for the system call.
    if (!GetDiskFreeSpaceW(RootOf(path).WStr(), &sectorsPerCluster, &bytesPerSector,
                           &freeClusters, &clusters)) {
        return -1;
    }
    return (int64_t)sectorsPerCluster * bytesPerSector;
}

bool VolumeW(const String& path, VolumeInfo& info) {
    const int kBuffer = 1023;
    String label, fileSystem;
    label.SetLenW(kBuffer);
    fileSystem.SetLenW(kBuffer);
    DWORD serial = 0, maxComponent = 0, flags = 0;
    if (!GetVolumeInformationW(RootOf(path).WStr(), label.WData(), kBuffer, &serial,
                               &maxComponent, &flags, fileSystem.WData(), kBuffer)) {
        return false;
    }
    // The buffers were sized for the longest reply, so each length is cut back to the text before
    // its NUL.
    label.SetLenW(WLen(label.WStr()));
    fileSystem.SetLenW(WLen(fileSystem.WStr()));
    // The caller's record is written after the query has succeeded, so a failure leaves it as it
    // was.
    info.label.TakeOver(label);
    info.fileSystem.TakeOver(fileSystem);
    info.serialNumber = serial;
    info.maxComponentLength = maxComponent;
    info.fileSystemFlags = flags;
    return true;
}

bool Exists(const String& p) { return ExistsW(path::NarrowToWide(p)); }
int Kind(const String& p) { return KindW(path::NarrowToWide(p)); }
bool FreeSpace(const String& p, uint64_t* freeBytes, uint64_t* totalBytes) {
    return FreeSpaceW(path::NarrowToWide(p), freeBytes, totalBytes);
}
int64_t ClusterSize(const String& p) { return ClusterSizeW(path::NarrowToWide(p)); }
bool Volume(const String& p, VolumeInfo& info) {
    if (!VolumeW(path::NarrowToWide(p), info)) {
        return false;
    }
    info.label = path::WideToNarrow(info.label);
    info.fileSystem = path::WideToNarrow(info.fileSystem);
    return true;
}

} // namespace drive
