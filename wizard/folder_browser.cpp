#include "wizard/folder_browser.h"

#include "base/ole.h"

#include <shlobj.h>

namespace {

int CALLBACK SelectOnOpening(HWND browser, UINT message, LPARAM, LPARAM selected) {
    // The selection can only be set once the dialog exists. TRUE tells it that the value is a path
    // string, not an item list.
    if (message == BFFM_INITIALIZED) SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, selected);
    return 0;
}

}  // namespace

String BrowseForFolder(HWND owner, const String& promptW, const String& rootW, const String& selectedW,
                       unsigned options) {
    InitializeOle();
    LPITEMIDLIST root = nullptr;
    if (options & kBrowseDrivesOnly) SHGetSpecialFolderLocation(owner, CSIDL_DRIVES, &root);
    else if (!rootW.IsEmpty()) root = ILCreateFromPathW(rootW.WStr());
    BROWSEINFOW info = {};
    info.hwndOwner = owner;
    info.pidlRoot = root;
    info.lpszTitle = promptW.WStr();
    info.ulFlags = BIF_NEWDIALOGSTYLE | BIF_RETURNONLYFSDIRS;
    if (options & kBrowseDrivesOnly) info.ulFlags |= BIF_DONTGOBELOWDOMAIN;
    info.lpfn = SelectOnOpening;
    info.lParam = (LPARAM)selectedW.WStr();
    String folder;
    LPITEMIDLIST chosen = SHBrowseForFolderW(&info);
    if (chosen) {
        wchar_t path[MAX_PATH] = {};
        if (SHGetPathFromIDListW(chosen, path)) folder = String(path);
        CoTaskMemFree(chosen);
    }
    if (root) CoTaskMemFree(root);
    return folder;
}
