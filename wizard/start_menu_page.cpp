/*
 * Settles the start-menu folder in StartMenuFolderW, with or without asking. DecideStartMenuFolder
 * stores a starting value first; the page shows it and writes the user's text back at Next. A
 * change of the text, typed or picked, switches Next on or off by StartMenuFolderAllowed.
 */
#include "wizard/start_menu_page.h"

#include "base/folders.h"
#include "package/product_flags.h"
#include "package/session_values.h"
#include "ui/message_boxes.h"
#include "wizard/folder_browser.h"
#include "wizard/page.h"

namespace {

constexpr int kEdit = 1015;
constexpr int kMaxFolder = 259;
constexpr int kBrowseCaption = 52;
constexpr int kBrowsePrompt = 88;
constexpr uint32_t kAllUsersShortcuts = 1;

String BrowseRoot() {
    return FolderPath(Settings().shortcutMode == kAllUsersShortcuts ? SpecialFolder::CommonPrograms
                                                                    : SpecialFolder::Programs);
}

void Browse(HWND page) {
    String root = BrowseRoot();
    String start = root;
    String current = PageItemText(page, kEdit, kMaxFolder);
    // The browser opens at the folder now in the edit control, or at the root when that is empty.
    if (!current.IsEmpty()) {
        start.EnsureTrailingCharW(L'\\');
        start.AppendW(current.WStr());
    }
    String folder = BrowseForFolder(page, LanguageString(kBrowsePrompt), root, start);
    if (folder.IsEmpty()) return;
    // Relative to the root; a folder outside it keeps its own name.
    if (!root.IsEmpty() && folder.StartsWithIW(root.WStr())) folder.EraseW(0, root.WLen());
    // With the root C:\Menu, the choice C:\Menu\Tools has become \Tools; StartMenuFolderAllowed
    // would refuse the leading backslash.
    folder.RemoveLeadingCharW(L'\\');
    // Setting the text raises EN_CHANGE, so a picked folder gets the same check as a typed one.
    SetDlgItemTextW(page, kEdit, folder.WStr());
}

bool StartMenuHandler(HWND page, UINT message, WPARAM wParam, LPARAM, void*, INT_PTR* result) {
    if (message == WM_INITDIALOG) {
        SendDlgItemMessageW(page, kEdit, EM_LIMITTEXT, kMaxFolder, 0);
        SetDlgItemTextW(page, kPageBrowse, LanguageCaption(kBrowseCaption).WStr());
        SetDlgItemTextW(page, kEdit, StartMenuFolderW().WStr());
        return false;  // the glyphs of the common set-up follow
    }
    if (message != WM_COMMAND) return false;
    switch (LOWORD(wParam)) {
        case kEdit:
            if (HIWORD(wParam) == EN_CHANGE)
                EnableWindow(GetDlgItem(page, kPageNext), StartMenuFolderAllowed(PageItemText(page, kEdit, kMaxFolder)));
            return false;
        case kPageBrowse:
            Browse(page);
            *result = TRUE;
            return true;
        case kPageNext:
            StartMenuFolderW() = PageItemText(page, kEdit, kMaxFolder);
            // Returning false leaves it to the common handling to end the page, now that the text
            // is stored.
            return false;
    }
    return false;
}

}  // namespace

// Tools\Keys passes, while \Tools and Tools\\Keys do not. An empty name passes too.
bool StartMenuFolderAllowed(const String& folderW) {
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
    // Replaced before the page opens, so the user sees and edits the final name.
    ReplacePlaceholdersW(StartMenuFolderW());
    // An earlier directory without a recorded folder comes this far too: the setting then stands,
    // and no page is shown.
    if (PreviousDirExists() || AutomaticMode() || !HasProductFlag(pkg::kFlagStartMenuPage)) return;
    PageDefinition definition = {L"StartMenuDlg", LayoutOf(Settings().startMenuLayout), false, {89, 88, 90, 49},
                     StartMenuHandler, nullptr};
    if (RunPage(definition) != kPageNext) CancelInstallation();
}
