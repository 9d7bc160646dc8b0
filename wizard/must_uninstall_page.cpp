#include "wizard/must_uninstall_page.h"

#include "package/session_values.h"
#include "wizard/page_dialog.h"

namespace {

enum MustUninstallStrings { kText = 9, kTitle = 21, kCancelButton = 49, kUninstallButton = 104 };

INT_PTR CALLBACK MustUninstallProcedure(HWND page, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return FALSE;
    SetWindowTextW(page, LanguageString(kTitle).WStr());
    SetControlString(page, 1009, kText);
    SetControlString(page, 1001, kUninstallButton);
    SetControlString(page, 1003, kCancelButton);
    return TRUE;
}

}  // namespace

bool RunMustUninstallPage() { return RunPage(String(WSTR("MustUninstall")), MustUninstallProcedure, nullptr) == 1001; }
