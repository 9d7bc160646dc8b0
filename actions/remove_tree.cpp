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

bool IsSpared(const String& path, const Vector<String>& spared) {
    for (int i = 0; i < spared.Count(); ++i) {
        if (path.EqualsIW(spared[i].WStr())) return true;
    }
    return false;
}

// A folder that holds a spared path stays without the wait for it to empty.
bool HoldsSpared(const String& folder, const Vector<String>& spared) {
    for (int i = 0; i < spared.Count(); ++i) {
        const String& kept = spared[i];
        if (kept.WLen() > folder.WLen() && kept.AtW(folder.WLen()) == '\\' &&
            kept.SubstrW(0, folder.WLen()).EqualsIW(folder.WStr()))
            return true;
    }
    return false;
}

// A junction or symbolic link (a reparse point) is removed as the link
// itself and never followed: its target can be anything, a user's
// documents as well, and was planted there by whoever could write the folder.
bool IsLink(uint32_t attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool RemoveLink(const String& path, uint32_t attributes) {
    bool folder = attributes & FILE_ATTRIBUTE_DIRECTORY;
    return (folder ? RemoveDirectoryW((LPCWSTR)path.WStr()) : DeleteFileW((LPCWSTR)path.WStr())) != 0;
}

}  // namespace

bool RemoveTree(const String& folder, unsigned options) { return RemoveTree(folder, options, Vector<String>()); }

bool RemoveTree(const String& folder, unsigned options, const Vector<String>& spared) {
    if (IsProtectedFolder(folder)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    uint32_t attributes = GetFileAttributesW((LPCWSTR)folder.WStr());
    if (IsLink(attributes)) return RemoveLink(folder, attributes);
    DWORD firstError = 0;
    auto remember = [&firstError](DWORD error) {
        if (!firstError) firstError = error ? error : ERROR_GEN_FAILURE;
    };
    Vector<FileInfo> entries;
    ListFolderW(path::JoinW(folder, String(L"*.*")), entries, kListFolders | kListNoMessages);
    for (int i = 0; i < entries.Count(); ++i) {
        const FileInfo& entry = entries[i];
        if (IsSpared(entry.name, spared)) continue;
        bool ok = entry.IsFolder() ? RemoveTree(entry.name, options, spared)
                                   : file::DeleteW(entry.name, options & ~kPumpMessages);
        if (!ok) remember(GetLastError());
        if (options & kPumpMessages) PumpPendingMessages();
    }
    DWORD start = GetTickCount();
    for (bool keep = HoldsSpared(folder, spared); !keep;) {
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
