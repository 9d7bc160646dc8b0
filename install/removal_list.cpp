/*
 * Builds the removal list in one process-wide object: RecordInstalledPath appends lines in call
 * order, and a set of folder keys stops repeated folders. Files and registry values are not
 * checked for repeats.
 */
#include "install/removal_list.h"

#include "base/path.h"

namespace {

constexpr int kDefaultFolderBuckets = 40;
constexpr int kDriveRootLength = 3;

struct RemovalList {
    String text;
    HashMap<String, bool> folders{kDefaultFolderBuckets};
};

RemovalList& Removals() {
    static RemovalList list;
    return list;
}

// Folders compare as upper-case UTF-16, so "C:\App" and "c:\app" are one.
String FolderKey(const String& path) {
    String wide = path::NarrowToWide(path);
    wide.ToUpperW();
    return wide;
}

}  // namespace

void ResetRemovalList(int folderBuckets) {
    // Text and set are emptied together; a key left behind would suppress that folder's line in
    // the new list.
    Removals().text.Free();
    Removals().folders.Clear();
    Removals().folders.Rehash(folderBuckets);
}

void RecordInstalledPath(const String& path, RemovalKind kind) {
    if (path.Len() <= kDriveRootLength) return;
    RemovalList& list = Removals();
    switch (kind) {
        case RemovalKind::kFolder:
            // "C:\App" adds "~C:\App"; a later "c:\app" has the same key and adds nothing, so the
            // first spelling stays.
            if (!list.folders.Set(FolderKey(path), true)) return;  // already recorded this run
            list.text.AppendChar('~');
            break;
        case RemovalKind::kRegistryValue:
            list.text.AppendChar('!');
            break;
        case RemovalKind::kFile:
            break;
    }
    list.text.Append(path);
    list.text.Append("\r\n", 2);
}

const String& RemovalListText() { return Removals().text; }
