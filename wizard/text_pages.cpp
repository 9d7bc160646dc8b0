/*
 * Shows a run of text pages, one after another, for licences and readmes alike. ShowPages first
 * gathers the texts to show, then runs one page for each, passing the text to TextHandler as the
 * page's context.
 */
#include "wizard/text_pages.h"

#include "package/session_values.h"
#include "ui/message_boxes.h"
#include "wizard/page.h"
#include "wizard/page_text.h"

namespace {

constexpr int kExtraLicence = 63;
constexpr int kExtraReadme = 64;

bool TextHandler(HWND page, UINT message, WPARAM wParam, LPARAM lParam, void* context, INT_PTR* result) {
    return HandlePageText(page, message, wParam, lParam, *(const String*)context, result);
}

void ShowPages(const wchar_t* base, uint32_t layoutWord, const PageTexts& texts, const Vector<String>& packageTexts,
               int extraString) {
    if (AutomaticMode()) return;
    Vector<String> all;
    for (int i = 0; i < packageTexts.Count(); ++i) {
        if (!packageTexts[i].IsEmpty()) all.Add(packageTexts[i]);
    }
    String extra = LanguageString(extraString);
    if (!extra.IsEmpty()) {
        // A UTF-16 text of the string table: marked as such for the text rules.
        String marked("\xFF\xFE", 2);
        // The two bytes put in front are the little-endian UTF-16 byte order mark; the string's
        // own bytes follow unchanged.
        marked.AppendBytes(extra.Data(), extra.Len());
        all.Add(marked);
    }
    for (int i = 0; i < all.Count(); ++i) {
        // The page gets a pointer into the list, so the list must be complete before the first
        // page runs.
        PageSpec spec = {base, LayoutOf(layoutWord), false, texts, TextHandler, &all[i]};
        // Leaving any page other than by Next cancels the installation, readmes included.
        if (RunPage(spec) != kPageNext) CancelInstallation();
    }
}

}  // namespace

void ShowLicences() {
    ShowPages(L"LicenseDlg", Settings().licenceLayout, {44, 47, 45, 46}, Settings().licenceTexts, kExtraLicence);
}

void ShowReadmes() {
    ShowPages(L"ReadmeDlg", Settings().readmeLayout, {50, 51, 48, 49}, Settings().readmeTexts, kExtraReadme);
}
