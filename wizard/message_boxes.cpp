#include "wizard/message_boxes.h"

#include <windows.h>

#include "install/install_flags.h"
#include "package/session.h"
#include "package/string_table.h"

namespace {

HWND MessageOwner() {
    if (gSession.progressWindow) return (HWND)gSession.progressWindow;
    return (HWND)gSession.backgroundWindow;
}

}  // namespace

void ShowErrorMessage(const String& textW) {
    if (gSession.automaticMode && !(gSession.ProductFlags & kErrorsInAutomaticMode)) return;
    String title = LanguageString(21);
    if (title.IsEmpty()) title = String(u"Error");
    MessageBoxW(MessageOwner(), (LPCWSTR)textW.WStr(), (LPCWSTR)title.WStr(), MB_OK | MB_ICONERROR);
}

bool QuestionYesNo(const String& textW, const String& captionW) {
    return MessageBoxW(MessageOwner(), (LPCWSTR)textW.WStr(), (LPCWSTR)captionW.WStr(),
                       MB_YESNO | MB_ICONQUESTION) == IDYES;
}
