/*
 * Shows modal messages owned by the progress window once there is one, and by the background
 * window until then.
 */
#include "wizard/message_boxes.h"

#include <windows.h>

#include "install/install_flags.h"
#include "install/session_values.h"

namespace {

HWND MessageOwner() {
    if (ProgressWindow()) return (HWND)ProgressWindow();
    return (HWND)BackgroundWindow();
}

}  // namespace

void ShowErrorMessage(const String& textW) {
    // In automatic mode the message is dropped silently unless the flag asks for it; the caller
    // continues either way.
    if (AutomaticMode() && !HasProductFlag(kErrorsInAutomaticMode)) return;
    String title = LanguageString(21);
    if (title.IsEmpty()) title = L"Error";
    MessageBoxW(MessageOwner(), textW.WStr(), title.WStr(), MB_OK | MB_ICONERROR);
}

bool QuestionYesNo(const String& textW, const String& captionW) {
    return MessageBoxW(MessageOwner(), textW.WStr(), captionW.WStr(),
                       MB_YESNO | MB_ICONQUESTION) == IDYES;
}
