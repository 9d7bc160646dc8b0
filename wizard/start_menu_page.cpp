/*
 * Settles the start-menu folder in the shared value StartMenuFolderW(). That value must be filled
 * before the page runs, because the page copies it into its edit field on opening and writes the
 * field back on Next. Typing and browsing both end in the same edit field, whose change message
 * enables or disables Next through StartMenuFolderAllowed.
 */
#include "wizard/start_menu_page.h"

#include <shlobj.h>

#include "base/folders.h"
#include "package/product_flags.h"
#include "package/session_values.h"
#include "ui/message_boxes.h"
#include "wizard/page.h"

namespace {

constexpr int kEdit = 1015;
constexpr int kMaxFolder = 259;
constexpr int kBrowseCaption = 52;
constexpr int kBrowsePrompt = 88;
constexpr uint32_t kAllUsersShortcuts = 1;

// The buffer holds 259 characters and the terminating null; the length is then cut to the count
// really copied, so an empty field gives an empty string.
String ControlText(HWND page, int id) {
    String text;
    text.SetLenW(kMaxFolder + 1);
    int n = GetDlgItemTextW(page, id, text.WData(), kMaxFolder + 1);
    text.SetLenW(n);
    return text;
}

String BrowseRoot() {
    return FolderPath(Settings().shortcutMode == kAllUsersShortcuts ? SpecialFolder::CommonPrograms
                                                                    : SpecialFolder::Programs);
}

int CALLBACK BrowseCallback(HWND dialog, UINT message, LPARAM, LPARAM data) {
    // The selection can only be set once the dialog exists. TRUE says that data is a path string
    // and not an item list; it points into Browse's local start, which outlives the dialog call.
    if (message == BFFM_INITIALIZED) SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
}

void Browse(HWND page) {
    String root = BrowseRoot();
    String start = root;
    String current = ControlText(page, kEdit);
    if (!current.IsEmpty()) {
        start.EnsureTrailingCharW(L'\\');
        start.AppendW(current.WStr());
    }
    // With an empty root the list stays null, and the dialog then begins at the desktop.
    LPITEMIDLIST rootList = root.IsEmpty() ? nullptr : ILCreateFromPathW(root.WStr());
    String prompt = LanguageString(kBrowsePrompt);
    BROWSEINFOW info = {};
    info.hwndOwner = page;
    info.pidlRoot = rootList;
    info.lpszTitle = prompt.WStr();
    info.ulFlags = BIF_NEWDIALOGSTYLE | BIF_RETURNONLYFSDIRS;
    info.lpfn = BrowseCallback;
    info.lParam = (LPARAM)start.WStr();
    LPITEMIDLIST chosen = SHBrowseForFolderW(&info);
    if (chosen) {
        wchar_t path[MAX_PATH] = {};
        if (SHGetPathFromIDListW(chosen, path)) {
            String folder(path);
            // Relative to the root; a folder outside it keeps its own name.
            if (!root.IsEmpty() && folder.StartsWithIW(root.WStr())) folder.EraseW(0, root.WLen());
            // With root "C:\Programs", choosing "C:\Programs\Tools" leaves "\Tools" after the cut
            // and "Tools" here; a leading backslash would be refused by StartMenuFolderAllowed.
            // Choosing the root itself gives an empty name.
            folder.RemoveLeadingCharW(L'\\');
            SetDlgItemTextW(page, kEdit, folder.WStr());
        }
        CoTaskMemFree(chosen);
    }
    if (rootList) CoTaskMemFree(rootList);
}

bool StartMenuHandler(HWND page, UINT message, WPARAM wParam, LPARAM, void*, INT_PTR* result) {
    if (message == WM_INITDIALOG) {
        SendDlgItemMessageW(page, kEdit, EM_LIMITTEXT, kMaxFolder, 0);
        SetDlgItemTextW(page, kPageBrowse, LanguageString(kBrowseCaption).WStr());
        SetDlgItemTextW(page, kEdit, StartMenuFolderW().WStr());
        return false;  // the glyphs of the common set-up follow
    }
    if (message != WM_COMMAND) return false;
    switch (LOWORD(wParam)) {
        case kEdit:
            if (HIWORD(wParam) == EN_CHANGE)
                EnableWindow(GetDlgItem(page, kPageNext), StartMenuFolderAllowed(ControlText(page, kEdit)));
            return false;
        case kPageBrowse:
            Browse(page);
            *result = TRUE;
            return true;
        case kPageNext:
            StartMenuFolderW() = ControlText(page, kEdit);
            return false;
    }
    return false;
}

}  // namespace

bool StartMenuFolderAllowed(const String& folderW) {
    // An empty name passes all three tests. "Tools\Editor" passes too, while "\Tools" fails the
    // second test and a doubled backslash the third.
    if (folderW.FindAnyOfW(L"/\"<>|*?:;") >= 0) return false;
    if (folderW.StartsWithW(L"\\")) return false;
    return folderW.FindW(L"\\\\") < 0;
}

void DecideStartMenuFolder() {
    // A reinstallation keeps the earlier installation's shortcuts where they are.
    if (PreviousDirExists() && !PreviousStartMenuW().IsEmpty()) {
        StartMenuFolderW() = PreviousStartMenuW();
        return;
    }
    StartMenuFolderW() = Settings().startMenuFolder;
    ReplacePlaceholdersW(StartMenuFolderW());
    // Without the page the expanded setting stands as it is. This includes a reinstallation whose
    // earlier start-menu folder is empty.
    if (PreviousDirExists() || AutomaticMode() || !HasProductFlag(pkg::kFlagStartMenuPage)) return;
    PageSpec spec = {L"StartMenuDlg", LayoutOf(Settings().startMenuLayout), false, {89, 88, 90, 49},
                     StartMenuHandler, nullptr};
    if (RunPage(spec) != kPageNext) CancelInstallation();
}
