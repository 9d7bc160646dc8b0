/*
 * Adds or removes one folder in the machine-wide Path value. AddToSearchPath reads the value, lets
 * EditSearchPath change the string, and writes it back only when a change is reported.
 * EditSearchPath looks first for the folder followed by a semicolon, then for the folder as an
 * unterminated last entry.
 */
#include "system/search_path.h"

#include <windows.h>

#include "base/registry.h"
#include "package/session_values.h"

namespace {

constexpr wchar_t kEnvironmentKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

// Position of folder followed by ";" as a whole entry, or -1.
int FindEntry(const String& pathW, const String& entryW) {
    for (int pos = 0;; ++pos) {
        pos = pathW.FindW(entryW.WStr(), pos, kFindIgnoreCase);
        // Covers not found (-1) and a match at the start. In "AB;B;" the entry "B;" is passed over
        // at 1, after an A, and found at 3.
        if (pos <= 0 || pathW.AtW(pos - 1) == ';') return pos;
    }
}

bool EndsWithEntry(const String& pathW, const String& folderW) {
    int start = pathW.WLen() - folderW.WLen();
    // The ending is tested first, so a negative start is not used as an index.
    return pathW.EndsWithIW(folderW.WStr()) && (start == 0 || pathW.AtW(start - 1) == ';');
}

}  // namespace

bool EditSearchPath(String& pathW, const String& folderW, bool remove) {
    if (pathW.IsEmpty() || folderW.IsEmpty()) return false;
    String entryW = folderW;
    entryW.AppendCharW(';');
    int found = FindEntry(pathW, entryW);
    if (found >= 0) {
        if (!remove) return false;
        String kept = pathW.SubstrW(0, found);
        kept.Append(pathW.SubstrW(found + entryW.WLen()));
        pathW = kept;
        return true;
    }
    if (!EndsWithEntry(pathW, folderW)) {
        if (remove) return false;
        pathW.EnsureTrailingCharW(';');
        pathW.Append(folderW);
        return true;
    }
    if (!remove) return false;
    pathW.RemoveLastW(folderW.WLen());
    pathW.RemoveTrailingCharW(';');
    return true;
}

void AddToSearchPath(bool remove) {
    RegistryKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, kEnvironmentKey, kRegOpenOnly, kRegAccessWritePath) == kRegOpenFailed) return;
    String value = key.ReadString(L"Path");
    if (!EditSearchPath(value, InstallDirW(), remove)) return;
    key.WriteString(L"Path", (const wchar_t*)value.WStr(), kRegExpandSz);
}
