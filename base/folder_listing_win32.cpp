/*
 * Runs a specification through the Windows directory search, collects the matches as FileInfo
 * records and adds up their sizes. ListFolderW works in two passes: the first lists what the
 * pattern matches in one folder, the second, for recursion, walks that folder's subfolders and
 * calls ListFolderW again with the same pattern. All levels append to the same list, and an abort
 * by the owner is handed up through each of them.
 */
#include "base/folder_listing.h"

#include "base/path.h"

#include <windows.h>

namespace {

// Keeps the window responsive before a long search; stops when the program
// is closing (the quit message is put back for the main loop).
void ProcessPendingMessages() {
    // The limit lets the listing start even if messages keep arriving.
    for (int round = 0; round < 100; round++) {
        MSG msg;
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            return;
        }
        if (msg.message == WM_QUIT) {
            PostQuitMessage((int)msg.wParam);
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

bool IsShellFile(const wchar_t* name) {
    return String(name).EqualsIW(L"thumbs.db") || String(name).EqualsIW(L"desktop.ini");
}

// Closes the search on every way out of a scope, including the early returns for an abort. Do not
// copy one: both copies would close the same handle.
class FindHandle {
  public:
    explicit FindHandle(HANDLE h) : h_(h) {}
    ~FindHandle() {
        if (h_ != INVALID_HANDLE_VALUE) {
            FindClose(h_);
        }
    }
    HANDLE get() const { return h_; }

  private:
    HANDLE h_;
};

} // namespace

int64_t ListFolderW(const String& specification, Vector<FileInfo>& out, uint32_t options,
                    FolderListingOwner* owner) {
    if (!(options & kListNoMessages)) {
        ProcessPendingMessages();
    }
    if (!(options & kListAppend)) {
        out.Clear();
    }
    String spec(specification);
    if (spec.RemoveSuffixIW(L" /s")) {
        options |= kListRecurse;
    }
    // FindFirstFileW fails on a path that ends in a backslash. Without it, "C:\dir\" finds the
    // entry dir itself.
    spec.RemoveTrailingCharW('\\');
    String folder = path::FolderW(spec);
    bool toLocal = (options & kListLocalTimes) != 0;
    int64_t total = 0;

    WIN32_FIND_DATAW data;
    {
        FindHandle find(FindFirstFileW(spec.WStr(), &data));
        bool more = find.get() != INVALID_HANDLE_VALUE;
        for (; more; more = FindNextFileW(find.get(), &data) != FALSE) {
            String name(data.cFileName);
            if (IsUnlistedName(name)) {
                continue;
            }
            bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            // kListFoldersOnly drops files and lets folders in even without kListFolders; with
            // neither flag only files pass.
            if (isFolder ? !(options & (kListFolders | kListFoldersOnly))
                         : (options & kListFoldersOnly) != 0) {
                continue;
            }
            if (!isFolder && (options & kListSkipShellFiles) && IsShellFile(data.cFileName)) {
                continue;
            }
            FileInfo& entry = out.AddNew();
            entry.attributes = data.dwFileAttributes;
            entry.sizeLow = data.nFileSizeLow;
            entry.sizeHigh = data.nFileSizeHigh;
            entry.name = (options & kListBareNames) ? name : path::JoinW(folder, name);
            entry.shortName = String(data.cAlternateFileName);
            entry.creationTime = FileDateTimeFromFileTime(data.ftCreationTime, toLocal);
            entry.lastAccessTime = FileDateTimeFromFileTime(data.ftLastAccessTime, toLocal);
            entry.lastWriteTime = FileDateTimeFromFileTime(data.ftLastWriteTime, toLocal);
            total += (int64_t)entry.Size();
            // The entry is already in out at this point, so a refused one stays there after the
            // abort.
            if (owner && (!owner->OnEntry(entry) || owner->Cancelled())) {
                SetLastError(ERROR_REQUEST_ABORTED);
                return kListAborted;
            }
        }
    }
    // Also covers a folder where nothing matched, in which case the loop has not asked the owner.
    if (owner && owner->Cancelled()) {
        SetLastError(ERROR_REQUEST_ABORTED);
        return kListAborted;
    }
    if (!(options & kListRecurse)) {
        return total;
    }

    String pattern = path::NameW(spec);
    // A second search is needed because a pattern such as *.txt would miss subfolders with other
    // names.
    FindHandle find(FindFirstFileW(path::JoinW(folder, String(L"*.*")).WStr(), &data));
    bool more = find.get() != INVALID_HANDLE_VALUE;
    for (; more; more = FindNextFileW(find.get(), &data) != FALSE) {
        String name(data.cFileName);
        // A junction or link can point back up the tree: never descend into one.
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
            (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || IsUnlistedName(name)) {
            continue;
        }
        String sub = path::JoinW(path::JoinW(folder, name), pattern);
        int64_t part = ListFolderW(sub, out, options | kListAppend, owner);
        if (part == kListAborted) {
            return kListAborted;
        }
        total += part;
    }
    return total;
}

int64_t ListFolder(const String& spec, Vector<FileInfo>& out, uint32_t options,
                   FolderListingOwner* owner) {
    // Entries kept by kListAppend lie before first and are left as they are; only names added by
    // this call are still wide.
    int first = (options & kListAppend) ? out.Count() : 0;
    int64_t total = ListFolderW(path::NarrowToWide(spec), out, options, owner);
    for (int i = first; i < out.Count(); i++) {
        out[i].name = path::WideToNarrow(out[i].name);
        out[i].shortName = path::WideToNarrow(out[i].shortName);
    }
    return total;
}
