#pragma once

// Drives and volumes: existence, kind, free space, cluster size and the
// volume's information, each found from the drive of a path.

#include "base/fr_core.h"

#include <stdint.h>

// Bits of drive::Kind.
enum DriveKindBit : int {
    kDriveExists = 0x1,
    kDriveFixed = 0x2,
    kDriveRemovable = 0x4,
    kDriveCd = 0x8,
    kDriveRam = 0x10,
    kDriveRemote = 0x20,
};

struct VolumeInfo {
    String label;       // UTF-16 from the W form, narrow path form otherwise
    uint32_t serialNumber = 0;
    uint32_t maxComponentLength = 0;
    uint32_t fileSystemFlags = 0;
    String fileSystem;  // "NTFS", "FAT32", ...
};

namespace drive {

// True when the path's drive letter names a drive the system knows.
bool Exists(const String& path);
bool ExistsW(const String& path);
// Removable 5, fixed 3, remote 33, CD-ROM 13, RAM disk 17; 0 otherwise or
// without a drive letter.
int Kind(const String& path);
int KindW(const String& path);
// Free and total bytes of the path's volume; either pointer may be null.
bool FreeSpace(const String& path, uint64_t* freeBytes, uint64_t* totalBytes);
bool FreeSpaceW(const String& path, uint64_t* freeBytes, uint64_t* totalBytes);
// Bytes per cluster, -1 on failure.
int64_t ClusterSize(const String& path);
int64_t ClusterSizeW(const String& path);
bool Volume(const String& path, VolumeInfo& info);
bool VolumeW(const String& path, VolumeInfo& info);

} // namespace drive
