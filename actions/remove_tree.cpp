#include <windows.h>

#include "base/file_ops.h"
#include "base/folder_listing.h"
#include "base/folders.h"
#include "base/message_pump.h"
#include "base/path.h"
#include "actions/deletion.h"

namespace {

constexpr unsigned kPumpMessages = 0x400;
constexpr DWORD kRemoveRetryMs = 100;
constexpr DWORD kRemoveRetryLimitMs = 2000;

// A mistaken InstallDir must never take the system with it.
bool IsProtectedFolder(const String& folder) {
    // Refuses the empty path and drive roots: "c:\" has exactly three characters.
    if (folder.WLen() <= 3) return true;
    struct Protected {
        SpecialFolder folder;
        int view;
    };
    static const Protected kProtected[] = {
        {SpecialFolder::Windows, kFolderViewNative},     {SpecialFolder::System, kFolderViewNative},
        {SpecialFolder::ProgramFiles, kFolderView32},    {SpecialFolder::ProgramFiles, kFolderView64IfAny},
        {SpecialFolder::CommonFiles, kFolderView32},     {SpecialFolder::CommonFiles, kFolderView64IfAny},
        {SpecialFolder::Profile, kFolderViewNative},
    };
    String path = path::ComparableFolderW(folder);
    for (const Protected& p : kProtected) {
        String system = FolderPath(p.folder, p.view);
        if (!system.IsEmpty() && path.EqualsIW(path::ComparableFolderW(system).WStr())) return true;
    }
    return false;
}

}  // namespace

bool RemoveTree(const String& folder, unsigned options) {
    if (IsProtectedFolder(folder)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    DWORD firstError = 0;
    auto remember = [&firstError](DWORD error) {
        if (!firstError) firstError = error ? error : ERROR_GEN_FAILURE;
    };
    Vector<FileInfo> entries;
    ListFolderW(path::JoinW(folder, String(L"*.*")), entries, kListFolders | kListNoMessages);
    for (int i = 0; i < entries.Count(); ++i) {
        const FileInfo& entry = entries[i];
        bool ok = entry.IsFolder() ? RemoveTree(entry.name, options)
                                   : file::DeleteW(entry.name, options & ~kPumpMessages);
        if (!ok) remember(GetLastError());
        if (options & kPumpMessages) PumpPendingMessages();
    }
    DWORD start = GetTickCount();
    for (;;) {
        if (RemoveDirectoryW((LPCWSTR)folder.WStr())) break;
        DWORD error = GetLastError();
        if (error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND) break;
        // The shell or a virus scanner may still hold a handle to a file
        // that we just deleted; the folder empties once they let go.
        if (error != ERROR_DIR_NOT_EMPTY || GetTickCount() - start >= kRemoveRetryLimitMs) {
            remember(error);
            break;
        }
        Sleep(kRemoveRetryMs);
        if (options & kPumpMessages) PumpPendingMessages();
    }
    if (firstError) {
        SetLastError(firstError);
        return false;
    }
    return true;
}
