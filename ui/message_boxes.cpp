#include "ui/message_boxes.h"

#include <windows.h>

#include "package/product_flags.h"
#include "package/session.h"
#include "package/session_values.h"
#include "package/exit_routine.h"

namespace {

HWND MessageOwner() {
    if (ProgressWindow()) return (HWND)ProgressWindow();
    return (HWND)BackgroundWindow();
}

}  // namespace

void ShowErrorMessage(const String& textW) {
    if (AutomaticMode() && !HasProductFlag(pkg::kFlagErrorsInAutomaticMode)) return;
    String title = LanguageString(21);
    if (title.IsEmpty()) title = L"Error";
    MessageBoxW(MessageOwner(), textW.WStr(), title.WStr(), MB_OK | MB_ICONERROR);
}

bool QuestionYesNo(const String& textW, const String& captionW) {
    return MessageBoxW(MessageOwner(), textW.WStr(), captionW.WStr(),
                       MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool QuestionOkCancel(const String& textW, const String& captionW) {
    return MessageBoxW(MessageOwner(), textW.WStr(), captionW.WStr(), MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

int ShowMessage(const String& textW, const String& captionW, unsigned flags) {
    SetCursor(LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW));
    const wchar16* caption = captionW.IsEmpty() ? WSTR("Keelhold Setup") : captionW.WStr();
    return MessageBoxW(MessageOwner(), textW.WStr(), caption, flags);
}

void CancelInstallation() {
    if (!AutomaticMode()) {
        bool uninstalling = Session().uninstallMode;
        ShowMessage(LanguageString(uninstalling ? 101 : 98), LanguageString(uninstalling ? 55 : 65),
                    MB_OK | MB_ICONEXCLAMATION);
    }
    ExitInstaller(1);
}
