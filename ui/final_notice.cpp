#include "ui/final_notice.h"

#include "package/product_flags.h"

#include <windows.h>

#include "base/path.h"
#include "package/session_glue.h"
#include "ui/message_boxes.h"

namespace {

SummaryPageHandler gSummaryPage = nullptr;

constexpr int kFailureQuestion = 40;  // one "%s": the log path
constexpr int kFailureCaption = 41;
constexpr int kCompletionText = 42;
constexpr int kCompletionCaption = 43;

void ShowSuccessNotice() {
    if (GlueAutomaticMode() || (GlueProductFlags() & pkg::kFlagNoFinalMessage)) return;
    // No log will be written, so there is none to offer.
    if (!(GlueProductFlags() & pkg::kFlagAlwaysWriteLog)) GlueClearProductFlags(pkg::kFlagOfferViewLog);
    bool plainMessage = (GlueProductFlags() & pkg::kFlagRestartRequired) ||
                        (!GlueHasAfterInstallActions() && !(GlueProductFlags() & pkg::kFlagOfferViewLog));
    if (!plainMessage && gSummaryPage) {
        gSummaryPage();
        return;
    }
    String text = GlueLanguageStringW(kCompletionText);
    String caption = GlueLanguageStringW(kCompletionCaption);
    ShowMessage(text, caption, MB_OK | MB_ICONINFORMATION);
}

bool AskToViewLog(const String& logPath) {
    if (GlueAutomaticMode()) return false;
    String pathW = path::NarrowToWide(logPath);
    // The text comes from the package: fill its "%s" without handing it to
    // the formatter, so a stray "%n" or a second "%s" cannot read the stack.
    String text = GlueLanguageStringW(kFailureQuestion);
    text.ReplaceAllW(WSTR("%s"), pathW.WStr(), 0, 0, 1);
    String caption = GlueLanguageStringW(kFailureCaption);
    return QuestionYesNo(text, caption);
}

}  // namespace

void SetSummaryPageHandler(SummaryPageHandler show) { gSummaryPage = show; }

bool ShowFinalNotice(bool failed, const String& logPath) {
    if (failed) return AskToViewLog(logPath);
    ShowSuccessNotice();
    return false;
}
