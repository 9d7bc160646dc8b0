/*
 * Collects the lines the uninstaller later works through, in recording order, and joins them into
 * text on request. One list, built on first use and shared by the whole process, holds both the
 * entries and a set of folder keys that filters repeated folders. ResetRemovalList empties the two
 * together, because a key left behind would suppress a folder whose entry is gone.
 */
#include "records/removal_list.h"

#include "base/path.h"

namespace {

constexpr int kDefaultFolderBuckets = 40;
constexpr int kDriveRootLength = 3;

struct RemovalList {
    Vector<String> entries;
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
    Removals().entries.Clear();
    Removals().folders.Clear();
    Removals().folders.Rehash(folderBuckets);
}

void RecordInstalledPath(const String& path, RemovalKind kind) {
    // "C:\" has length 3 and is dropped; "C:\a" has 4 and is kept.
    if (path.Len() <= kDriveRootLength) return;
    RemovalList& list = Removals();
    String entry;
    switch (kind) {
        case RemovalKind::kFolder:
            if (!list.folders.Set(FolderKey(path), true)) return;  // already recorded this run
            list.folders.Rehash(0);  // keeps chains short in products of many folders
            entry.AppendChar('~');
            break;
        case RemovalKind::kRegistryValue:
            entry.AppendChar('!');
            break;
        case RemovalKind::kFile:
            break;
    }
    // Any prefix is already in entry, so the folder C:\App becomes "~C:\App".
    entry.Append(path);
    list.entries.Add(entry);
}

const Vector<String>& RemovalEntries() { return Removals().entries; }

String RemovalListText() {
    String text;
    const Vector<String>& entries = Removals().entries;
    for (int i = 0; i < entries.Count(); ++i) {
        text.Append(entries[i]);
        text.Append("\r\n", 2);
    }
    return text;
}
