#pragma once

// File-system operations on files and folders: existence, attributes, copy,
// delete and move (now, at the next restart, or to the Recycle Bin),
// temporary names. Wide forms (suffix W) take UTF-16 paths, the others narrow
// paths (base/path.h). All return false on failure and leave the system's
// last error set.

#include "base/fr_core.h"

#include <stdint.h>

constexpr uint32_t kInvalidAttributes = 0xFFFFFFFFu;

// Options of file::Delete.
enum DeleteOption : uint32_t {
    kDeleteKeepReadOnly = 0x1,      // do not clear the read-only attribute first
    kDeleteAtRestart = 0x2,         // delete at the next restart instead of now
    kDeleteAtRestartOnFail = 0x10,  // a failure other than not-found schedules it
    kDeleteToRecycleBin = 0x80,
    kDeleteOnlyIfEmpty = 0x100,     // only a file of size 0
    kDeleteMissingOk = 0x800,       // a missing file or path is success
};

// Options of file::Move.
enum MoveOption : uint32_t {
    kMoveTargetMustExist = 0x1,
    kMoveFailIfExists = 0x2,
    kMoveCreateFolder = 0x4,
    kMoveAtRestart = 0x8,           // succeeds with last error ERROR_BUSY (170)
    kMoveFailIfReadOnly = 0x40,
    kMoveIntoFolder = 0x80,         // the target is a folder: the source's name is added
    kMoveCompleteTarget = 0x200,    // the target is completed from the source's folder
};

// Option of file::Copy.
constexpr uint32_t kCopyFailIfExists = 0x1;
// Option of file::TempName: no second try in the Temp folder.
constexpr uint32_t kTempNameOnlyInFolder = 0x1;
// Option of dir::Remove: leave "thumbs.db" and "desktop.ini" alone.
constexpr uint32_t kRemoveDirKeepShellFiles = 0x1;

namespace file {

// True for a file that opens, is locked, or is there but denied to us; a
// folder is denied to a plain open, so it counts as existing too.
bool Exists(const String& path);
bool ExistsW(const String& path);

// kInvalidAttributes for an empty name or a failure.
uint32_t Attributes(const String& path);
uint32_t AttributesW(const String& path);
bool IsReadOnly(const String& path);
bool IsReadOnlyW(const String& path);
// new = (value & mask) | (old & ~mask); the system is called only on a change.
bool ChangeAttributes(const String& path, uint32_t value, uint32_t mask);
bool ChangeAttributesW(const String& path, uint32_t value, uint32_t mask);
bool SetReadOnly(const String& path, bool readOnly);
bool SetReadOnlyW(const String& path, bool readOnly);

bool Copy(const String& source, const String& target, uint32_t options = 0);
bool CopyW(const String& source, const String& target, uint32_t options = 0);
bool Delete(const String& path, uint32_t options = 0);
bool DeleteW(const String& path, uint32_t options = 0);
bool Move(const String& source, const String& target, uint32_t options = 0);
bool MoveW(const String& source, const String& target, uint32_t options = 0);
// Renames source over an existing target in one step, so that a reader sees
// the old file or the new one, never neither (same volume only).
bool Replace(const String& source, const String& target);

// A new empty file "FRT*.tmp" in folder (empty: the Temp folder), renamed to
// the wanted extension when one is given; its name.
String TempName(const String& folder, const String& extension, uint32_t options = 0);
String TempNameW(const String& folder, const String& extension, uint32_t options = 0);
// A new empty file in the Temp folder with the given extension; empty after
// 500 failed attempts.
String TempFileWithExtension(const String& extension);
String TempFileWithExtensionW(const String& extension);

} // namespace file

namespace dir {

bool Exists(const String& path);
bool ExistsW(const String& path);
String Current();
String CurrentW();
bool SetCurrent(const String& path);
bool SetCurrentW(const String& path);
// Creates the folder and any missing parents.
bool Create(const String& path);
bool CreateW(const String& path);
// Creates the folder that would contain the file path.
bool CreateForFile(const String& filePath);
bool CreateForFileW(const String& filePath);
// Never removes a drive root (ERROR_BAD_PATHNAME).
// Deletes "thumbs.db" and "desktop.ini" first, but only from a folder that
// holds nothing else (ERROR_DIR_NOT_EMPTY otherwise, and nothing deleted).
bool Remove(const String& path, uint32_t options = 0);
bool RemoveW(const String& path, uint32_t options = 0);

} // namespace dir
