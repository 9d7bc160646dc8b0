#include "ui/message_boxes.h"

#include <windows.h>

#include "package/product_flags.h"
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

void CancelInstallation() {
    if (!AutomaticMode()) {
        MessageBoxW(MessageOwner(), LanguageString(98).WStr(), LanguageString(65).WStr(), MB_OK | MB_ICONEXCLAMATION);
    }
    ExitInstaller(1);
}
