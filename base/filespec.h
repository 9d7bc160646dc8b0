#pragma once

// The file-specification expander: turns a list of specifications (lines of
// ';'-separated paths with wildcards, folders, " /s" for recursion and ';'
// comments) into the existing files they name, with readable messages for
// what is missing, not absolute or named twice.

#include "base/fr_core.h"

#include <stdint.h>

enum FileSpecOption : uint32_t {
    // Passed on to the folder listing (base/folder_listing.h).
    kSpecFolders = 0x1,
    kSpecRecurse = 0x2,
    kSpecBareNames = 0x4,          // also: strip folders from the results
    kSpecNoMessages = 0x4000,
    kSpecSkipShellFiles = 0x80000,
    // The expander's own.
    kSpecStripExtensions = 0x8,
    kSpecDescending = 0x20,        // order of the two sorts
    kSpecSortByPath = 0x40,        // folder, then name
    kSpecSortByName = 0x80,        // name, then folder (without kSpecSortByPath)
    kSpecNoLineNumbers = 0x100,    // never "on line %d " in messages
    kSpecAllowDuplicates = 0x200,
    kSpecEmptyIsError = 0x400,
    kSpecClearErrors = 0x800,
    kSpecClearResults = 0x1000,
    kSpecResetListener = 0x2000,
    kSpecComments = 0x40000,       // lines starting with ';' are comments
    kSpecQuietNoMatch = 0x80000000u,  // no message for a specification matching nothing
};

// Told about every file the expander adds.
class FileSpecListener {
  public:
    virtual ~FileSpecListener() {}
    virtual void OnFileLine(int lineIndex) {}            // 0-based line of the file-list text
    virtual void OnFileFolder(const String& folder) {}   // the folder that line names
    virtual void ResetLines() {}                         // kSpecResetListener
};

// Expands the UTF-16 specification text into results (UTF-16 paths).
// Relative specifications are completed against defaultFolder (UTF-16; empty:
// the current folder). Messages, each ending in CR LF, are appended to errors
// when given (UTF-16). Returns the number of files added, or -2 when a listing
// was stopped.
int ExpandFileSpecsW(const String& text, Vector<String>& results, const String& defaultFolder,
                     String* errors, uint32_t options, FileSpecListener* listener = nullptr,
                     int64_t* totalSize = nullptr);
