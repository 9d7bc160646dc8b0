#include <windows.h>

#include "base/file_ops.h"
#include "base/path.h"
#include "base/registry.h"
#include "actions/deletion.h"
#include "records/install_log.h"
#include "package/session_values.h"

// The system keeps the moves and deletions that wait for the next restart in
// one multi-string value of pairs (source, target); an empty target deletes
// the source. An earlier run of an installer or uninstaller can have left an
// entry that would undo what this run just wrote.

namespace {

constexpr wchar_t kSessionManagerKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr wchar_t kPendingValue[] = L"PendingFileRenameOperations";

// The value's texts in order, empty ones included (a standard multi-string
// reader would stop at the first empty target).
Vector<String> SplitPendingList(const String& data) {
    Vector<String> texts;
    const wchar16* p = data.WStr();
    int count = data.WLen();
    if (count > 0 && p[count - 1] == 0) --count;  // the list's own end
    int start = 0;
    for (int i = 0; i < count; ++i) {
        if (p[i] != 0) continue;
        texts.Add(String(p + start, i - start));
        start = i + 1;
    }
    if (start < count) texts.Add(String(p + start, count - start));
    return texts;
}

String JoinPendingList(const Vector<String>& texts) {
    String data;
    for (int i = 0; i < texts.Count(); ++i) {
        data.AppendW(texts[i].WStr(), texts[i].WLen());
        data.AppendCharW(0);
    }
    data.AppendCharW(0);
    return data;
}

// The object-path prefix ("\??\") and the replace mark ("!") dropped.
String StripPendingPrefix(const String& entry) {
    String wide(entry);
    int skip = 0;
    while (skip < wide.WLen()) {
        wchar16 c = wide.AtW(skip);
        if (c != '\\' && c != '?' && c != '!') break;
        ++skip;
    }
    wide.EraseW(0, skip);
    return wide;
}

// Compared in upper-case UTF-16: the entries are UTF-16 while our narrow
// paths may be "|" + UTF-8, which no ANSI form of an entry would ever equal.
String ComparableKey(const String& wide) {
    String key(wide);
    key.ToUpperW();
    return key;
}

// The entry's path as the log shows our own paths: narrow, ASCII lower-case.
String LoggedPath(const String& wide) {
    String narrow = path::WideToNarrow(wide);
    narrow.ToLowerAscii();
    return narrow;
}


}  // namespace

void CleanPendingOperations(const Vector<String>& paths, bool log) {
    RegistryKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, kSessionManagerKey, kRegOpenOnly | kRegNoPush, kRegAccessChange) ==
        kRegOpenFailed)
        return;
    RegistryValue value;
    if (!key.Query(kPendingValue, &value) || value.type != REG_MULTI_SZ) return;
    Vector<String> texts = SplitPendingList(value.data);
    if (texts.Count() == 0) return;
    if (log) AppendLog("\r\n");
    if (texts.Count() % 2) texts.Add(String());

    // The uninstaller passes every file it deleted: a set keeps each match constant.
    HashMap<String, bool> ours(paths.Count());
    for (int i = 0; i < paths.Count(); ++i) ours.Set(ComparableKey(path::NarrowToWide(paths[i])), true);
    Vector<String> kept;
    bool removed = false;
    for (int i = 0; i + 1 < texts.Count(); i += 2) {
        const String& source = texts[i];
        const String& target = texts[i + 1];
        if (!target.IsEmpty()) {
            String moveTarget = StripPendingPrefix(target);
            if (ours.Contains(ComparableKey(moveTarget))) {
                if (log)
                    AppendLogFormat("File \"%s\" was removed from the list of pending moves.\r\n",
                                    LoggedPath(moveTarget).CStr());
                file::DeleteW(StripPendingPrefix(source), kDeleteToRecycleBin);
                removed = true;
                continue;
            }
        } else {
            String deletion = StripPendingPrefix(source);
            if (!deletion.IsEmpty() && !ours.Contains(ComparableKey(deletion))) {
                kept.Add(source);
                kept.Add(target);
                continue;
            }
            if (log)
                AppendLogFormat("File \"%s\" was removed from the list of pending deletions.\r\n",
                                LoggedPath(deletion).CStr());
            removed = true;
            continue;
        }
        kept.Add(source);
        kept.Add(target);
    }
    if (!removed) return;
    String data = JoinPendingList(kept);
    RegSetValueExW(key.handle(), kPendingValue, 0, REG_MULTI_SZ, (const BYTE*)data.CStr(), data.Len());
}
