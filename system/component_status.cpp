#include "system/component_status.h"

#include "package/session_values.h"
#include "ui/progress_window.h"

namespace {
constexpr int kComponentStatusString = 77;
}

void ShowComponentStatus(const String& itemW) {
    String text = LanguageString(kComponentStatusString);
    text.ReplaceAllW(WSTR("<file>"), itemW.WStr());
    SetProgressStatusTextW(text);
    PaintProgressNow();  // the registration that follows blocks
}
