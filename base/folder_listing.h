#pragma once

// Folder listing: the entries that a file specification with wildcards
// ("C:\dir\*.txt", optionally " /s" for sub-folders too) matches, as FileInfo
// records. Matching is the system's directory search ('*' and '?').

#include "base/datetime.h"
#include "base/fr_core.h"

#include <stdint.h>

struct FileInfo {
    uint32_t attributes = 0;
    uint32_t sizeLow = 0;
    uint32_t sizeHigh = 0;
    String name;       // the entry's full path, or its bare name with kListBareNames
    String shortName;  // the 8.3 alternate name (empty when the system has none)
    FileDateTime creationTime;
    FileDateTime lastAccessTime;
    FileDateTime lastWriteTime;

    uint64_t Size() const { return ((uint64_t)sizeHigh << 32) | sizeLow; }
    bool IsFolder() const { return (attributes & 0x10) != 0; }  // FILE_ATTRIBUTE_DIRECTORY
};
KH_STRUCT_NAME(FileInfo)

enum ListOption : uint32_t {
    kListFolders = 0x1,          // include folders
    kListRecurse = 0x2,          // also set by a trailing " /s"
    kListBareNames = 0x4,        // names instead of full paths
    kListAppend = 0x10,          // keep what the result list holds
    kListNoMessages = 0x4000,    // do not process pending window messages first
    kListFoldersOnly = 0x10000,
    kListLocalTimes = 0x20000,   // times in local time instead of UTC
    kListSkipShellFiles = 0x80000,  // skip "thumbs.db" and "desktop.ini"
};

// The result of a listing that was stopped.
constexpr int64_t kListAborted = -2;

// The owner of a listing sees every entry as it is found and may stop it.
class FolderListingOwner {
  public:
    virtual ~FolderListingOwner() {}
    // False stops the listing.
    virtual bool OnEntry(const FileInfo& entry) { return true; }
    virtual bool Cancelled() const { return false; }
};

// True for names a listing never reports: empty, "." or "..", or holding one
// of "/\"<>|*?;".
bool IsUnlistedName(const String& nameW);

// Lists the entries matching spec (UTF-16) into out; returns the total size of
// the entries listed, or kListAborted (last error ERROR_REQUEST_ABORTED) when
// the owner stopped it.
int64_t ListFolderW(const String& spec, Vector<FileInfo>& out, uint32_t options,
                    FolderListingOwner* owner = nullptr);
// The same for a narrow specification; names are narrow paths.
int64_t ListFolder(const String& spec, Vector<FileInfo>& out, uint32_t options,
                   FolderListingOwner* owner = nullptr);
