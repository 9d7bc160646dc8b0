#include <windows.h>

#include "records/created_folders.h"

#include "base/file_ops.h"
#include "base/path.h"
#include "records/removal_list.h"

namespace {

constexpr int kShortestCreatedFolder = 4;  // dir::Create never makes a drive root

HashMap<String, bool>& Created() {
    static HashMap<String, bool> folders(64);
    return folders;
}

String FolderKey(const String& folder) {
    String wide = path::NarrowToWide(folder);
    while (wide.WLen() > 3 && wide.EndsWithW(WSTR("\\"))) wide.RemoveLastW(1);
    wide.ToUpperW();
    return wide;
}

}  // namespace

bool CreateFolderNoting(const String& folder) {
    // The missing part of the chain, deepest first, found before creating it.
    Vector<String> missing;
    String current = folder;
    while (current.Len() >= kShortestCreatedFolder && !dir::Exists(current)) {
        missing.Add(current);
        String parent;
        if (!path::Parent(current, parent) || parent.Equals(current)) break;
        current = parent;
    }
    bool made = dir::Create(folder);
    DWORD error = GetLastError();
    for (int i = 0; i < missing.Count(); ++i) {
        if (!dir::Exists(missing[i])) continue;
        Created().Set(FolderKey(missing[i]), true);
        Created().Rehash(0);
    }
    SetLastError(error);
    return made;
}

bool CreatedThisRun(const String& folder) { return !folder.IsEmpty() && Created().Contains(FolderKey(folder)); }

void RecordCreatedChain(const String& folder, const String& stopAt) {
    String stop = FolderKey(stopAt), current = folder;
    while (CreatedThisRun(current) && !FolderKey(current).Equals(stop)) {
        RecordInstalledPath(current, RemovalKind::kFolder);
        String parent;
        if (!path::Parent(current, parent) || parent.Equals(current)) break;
        current = parent;
    }
}
