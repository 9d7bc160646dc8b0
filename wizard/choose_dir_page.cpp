#include "wizard/choose_dir_page.h"

#include <windows.h>

#include "base/drive.h"
#include "base/path.h"
#include "files/required_space.h"
#include "package/product_flags.h"
#include "package/session_values.h"
#include "ui/message_boxes.h"
#include "wizard/directory_checks.h"
#include "wizard/folder_browser.h"
#include "wizard/page.h"

namespace {

enum ChooseDirControls {
    kDirectory = 1015,
    kRequiredLabel = 1036,
    kFreeLabel = 1037,
};

enum ChooseDirStrings {
    kPromptText = 11,
    kTitle = 24,
    kNextButton = 48,
    kCancelButton = 49,
    kBrowseButton = 52,
    kInstallButton = 90,
    kRequiredText = 92,
    kFreeText = 93,
};

// One less than MAX_PATH, which counts the terminating zero. It limits both what can be typed and
// what is read back.
constexpr int kMaxDirectoryLength = 259;

void SetLabel(HWND page, int control, int number, uint64_t bytes) {
    String text = LanguageString(number), size;
    size.FormatSizeW(bytes);
    text.AppendW(WSTR(" "));
    text.AppendW(size.WStr());
    SetDlgItemTextW(page, control, text.WStr());
}

void ShowSpace(HWND page) {
    String dirW = CleanTypedDirectory(PageItemText(page, kDirectory, kMaxDirectoryLength));
    SetLabel(page, kRequiredLabel, kRequiredText, (uint64_t)RequiredSpace(path::WideToNarrow(dirW)));
    // A path such as "\\server\share" has no drive letter to measure, so the free-space label is
    // not touched.
    if (!path::DriveLetterW(dirW)) return;
    uint64_t free = 0;
    drive::FreeSpaceW(dirW, &free, nullptr);  // nothing free when it cannot be read
    SetLabel(page, kFreeLabel, kFreeText, free);
}

// Rooted at the computer's drives when network directories are refused, so
// that no other computer's shared folders are offered.
void Browse(HWND page) {
    unsigned options = HasProductFlag(pkg::kFlagRefuseNetworkDirs) ? kBrowseDrivesOnly : 0;
    String typed = CleanTypedDirectory(PageItemText(page, kDirectory, kMaxDirectoryLength));
    String folder = BrowseForFolder(page, LanguageString(kPromptText), String(), typed, options);
    // An empty result means nothing was chosen, and the typed text stays. In a single-line edit
    // control, setting the text raises EN_CHANGE, which brings the labels up to date through the
    // handler.
    if (!folder.IsEmpty()) SetDlgItemTextW(page, kDirectory, folder.WStr());
}

bool ChooseDirHandler(HWND page, UINT message, WPARAM wParam, LPARAM, void* context, INT_PTR* result) {
    String& typed = *(String*)context;
    if (message == WM_INITDIALOG) {
        SendDlgItemMessageW(page, kDirectory, EM_LIMITTEXT, kMaxDirectoryLength, 0);
        SetDlgItemTextW(page, kPageBrowse, LanguageCaption(kBrowseButton).WStr());
        SetDlgItemTextW(page, kDirectory, typed.WStr());
        ShowSpace(page);
        return false;  // the glyphs of the common set-up follow
    }
    if (message != WM_COMMAND) return false;
    switch (LOWORD(wParam)) {
        case kDirectory:
            if (HIWORD(wParam) == EN_CHANGE) ShowSpace(page);
            return false;
        case kPageBrowse:
            Browse(page);
            *result = TRUE;
            return true;
        case kPageNext:
            typed = PageItemText(page, kDirectory, kMaxDirectoryLength);
            return false;
    }
    return false;
}

String RunChooseDirPage(const String& shownW) {
    String typed(shownW);
    int next = HasProductFlag(pkg::kFlagStartMenuPage) ? kNextButton : kInstallButton;
    PageDefinition definition = {L"ChooseDirDlg", LayoutOf(Settings().directoryLayout), false,
                     {kTitle, kPromptText, next, kCancelButton}, ChooseDirHandler, &typed};
    if (RunPage(definition) != kPageNext) CancelInstallation();
    return typed;
}

}  // namespace

void ChooseInstallDirectory() {
    for (;;) {
        String dirW = CleanTypedDirectory(RunChooseDirPage(InstallDirW()));
        // Blank input brings the page back without a message. Skipping SetInstallDir keeps the
        // former folder, which the page then shows again.
        if (dirW.IsEmpty()) continue;
        // Stored before the checks, so that the page shows what the user typed if AcceptDirectory
        // refuses it.
        SetInstallDir(path::WideToNarrow(dirW));
        if (AcceptDirectory(dirW)) return;
    }
}
