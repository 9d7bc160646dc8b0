#include "wizard/choose_dir_page.h"

#include <windows.h>
#include <shlobj.h>

#include "base/drive.h"
#include "base/path.h"
#include "files/required_space.h"
#include "package/product_flags.h"
#include "package/session_values.h"
#include "ui/message_boxes.h"
#include "wizard/directory_checks.h"
#include "wizard/page_dialog.h"

namespace {

enum ChooseDirControls {
    kNext = 1001,
    kCancel = 1003,
    kPrompt = 1009,
    kBrowse = 1013,
    kDirectory = 1015,
    kHeaderCaption = 1034,
    kHeaderHeading = 1035,
    kRequiredLabel = 1036,
    kFreeLabel = 1037,
};

enum ChooseDirStrings {
    kPromptText = 11,
    kTitle = 24,
    kNextButton = 48,
    kCancelButton = 49,
    kBrowseButton = 52,
    kSetupTitle = 65,
    kInstallButton = 90,
    kRequiredText = 92,
    kFreeText = 93,
};

constexpr int kMaxDirectoryLength = 259;

String ControlText(HWND page, int control) {
    HWND edit = GetDlgItem(page, control);
    String text;
    int length = GetWindowTextLengthW(edit);
    text.Reserve((length + 1) * 2);
    GetWindowTextW(edit, (wchar_t*)text.WData(), length + 1);
    text.SetLenW(length);
    return text;
}

void SetLabel(HWND page, int control, int number, uint64_t bytes) {
    String text = LanguageString(number), size;
    size.FormatSizeW(bytes);
    text.AppendW(WSTR(" "));
    text.AppendW(size.WStr());
    SetDlgItemTextW(page, control, text.WStr());
}

void ShowSpace(HWND page) {
    String dirW = CleanTypedDirectory(ControlText(page, kDirectory));
    SetLabel(page, kRequiredLabel, kRequiredText, (uint64_t)RequiredSpace(path::WideToNarrow(dirW)));
    if (!path::DriveLetterW(dirW)) return;
    uint64_t free = 0;
    drive::FreeSpaceW(dirW, &free, nullptr);  // nothing free when it cannot be read
    SetLabel(page, kFreeLabel, kFreeText, free);
}

void SetTexts(HWND page) {
    bool header = Settings().directoryLayout != 0 && Settings().directoryLayout != 1;
    if (header) {
        SetWindowTextW(page, LanguageString(kSetupTitle).WStr());
        SetDlgItemTextW(page, kHeaderHeading, LanguageString(kTitle).WStr());
        SetDlgItemTextW(page, kHeaderCaption, Settings().caption.WStr());
    } else {
        SetWindowTextW(page, LanguageString(kTitle).WStr());
    }
    SetControlString(page, kPrompt, kPromptText);
    SetControlString(page, kNext, HasProductFlag(pkg::kFlagStartMenuPage) ? kNextButton : kInstallButton);
    SetControlString(page, kCancel, kCancelButton);
    SetControlString(page, kBrowse, kBrowseButton);
}

int CALLBACK SelectTypedFolder(HWND browser, UINT message, LPARAM, LPARAM typed) {
    if (message == BFFM_INITIALIZED) SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, typed);
    return 0;
}

// Rooted at the computer's drives when network directories are refused, so
// that no other computer's shared folders are offered.
void Browse(HWND page) {
    String typed = CleanTypedDirectory(ControlText(page, kDirectory));
    String prompt = LanguageString(kPromptText);
    BROWSEINFOW info = {};
    info.hwndOwner = page;
    info.lpszTitle = prompt.WStr();
    info.ulFlags = BIF_NEWDIALOGSTYLE | BIF_RETURNONLYFSDIRS;
    info.lpfn = SelectTypedFolder;
    info.lParam = (LPARAM)typed.WStr();
    LPITEMIDLIST drives = nullptr;
    if (HasProductFlag(pkg::kFlagRefuseNetworkDirs)) {
        SHGetSpecialFolderLocation(page, CSIDL_DRIVES, &drives);
        info.pidlRoot = drives;
        info.ulFlags |= BIF_DONTGOBELOWDOMAIN;
    }
    LPITEMIDLIST chosen = SHBrowseForFolderW(&info);
    wchar_t folder[MAX_PATH];
    if (chosen && SHGetPathFromIDListW(chosen, folder)) SetDlgItemTextW(page, kDirectory, folder);
    if (chosen) CoTaskMemFree(chosen);
    if (drives) CoTaskMemFree(drives);
}

INT_PTR CALLBACK ChooseDirProcedure(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    static String* typed = nullptr;
    switch (message) {
        case WM_INITDIALOG:
            typed = (String*)lParam;
            SetTexts(page);
            SendDlgItemMessageW(page, kDirectory, EM_LIMITTEXT, kMaxDirectoryLength, 0);
            SetDlgItemTextW(page, kDirectory, typed->WStr());
            ShowSpace(page);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == kDirectory && HIWORD(wParam) == EN_CHANGE) {
                ShowSpace(page);
                return TRUE;
            }
            if (LOWORD(wParam) == kBrowse) {
                Browse(page);
                return TRUE;
            }
            if (LOWORD(wParam) == kNext) *typed = ControlText(page, kDirectory);
            return FALSE;
        default: return FALSE;
    }
}

String RunChooseDirPage(const String& shownW) {
    static const wchar16* const kTemplates[] = {WSTR("ChooseDirDlg2"), WSTR("ChooseDirDlg"), WSTR("ChooseDirDlg3")};
    uint32_t layout = Settings().directoryLayout > 1 ? 2 : Settings().directoryLayout;
    String typed(shownW);
    if (RunPage(String(kTemplates[layout]), ChooseDirProcedure, &typed) != kNext) CancelInstallation();
    return typed;
}

}  // namespace

void ChooseInstallDirectory() {
    for (;;) {
        String dirW = CleanTypedDirectory(RunChooseDirPage(InstallDirW()));
        if (dirW.IsEmpty()) continue;
        SetInstallDir(path::WideToNarrow(dirW));
        if (AcceptDirectory(dirW)) return;
    }
}
