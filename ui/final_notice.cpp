#include "ui/final_notice.h"

#include "package/product_flags.h"

#include <windows.h>

#include "base/path.h"
#include "package/session_values.h"
#include "ui/message_boxes.h"

namespace {

SummaryPageHandler gSummaryPage = nullptr;

constexpr int kFailureQuestion = 40;  // one "%s": the log path
constexpr int kFailureCaption = 41;
constexpr int kCompletionText = 42;
constexpr int kCompletionCaption = 43;

void ShowSuccessNotice() {
    if (AutomaticMode() || (ProductFlags() & pkg::kFlagNoFinalMessage)) return;
    // No log will be written, so there is none to offer.
    if (!(ProductFlags() & pkg::kFlagAlwaysWriteLog)) ProductFlags() &= ~pkg::kFlagOfferViewLog;
    bool plainMessage = (ProductFlags() & pkg::kFlagRestartRequired) ||
                        (!HasAfterInstallActions() && !(ProductFlags() & pkg::kFlagOfferViewLog));
    if (!plainMessage && gSummaryPage) {
        gSummaryPage();
        return;
    }
    String text = LanguageString(kCompletionText);
    String caption = LanguageString(kCompletionCaption);
    ShowMessage(text, caption, MB_OK | MB_ICONINFORMATION);
}

bool AskToViewLog(const String& logPath) {
    if (AutomaticMode()) return false;
    String pathW = path::NarrowToWide(logPath);
    // The text comes from the package: fill its "%s" without handing it to
    // the formatter, so a stray "%n" or a second "%s" cannot read the stack.
    String text = LanguageString(kFailureQuestion);
    text.ReplaceAllW(WSTR("%s"), pathW.WStr(), 0, 0, 1);
    String caption = LanguageString(kFailureCaption);
    return QuestionYesNo(text, caption);
}

}  // namespace

void SetSummaryPageHandler(SummaryPageHandler show) { gSummaryPage = show; }

bool ShowFinalNotice(bool failed, const String& logPath) {
    if (failed) return AskToViewLog(logPath);
    ShowSuccessNotice();
    return false;
}
