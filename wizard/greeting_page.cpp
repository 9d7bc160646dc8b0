#include "wizard/greeting_page.h"

#include <windows.h>
#include <commctrl.h>

#include "package/exit_routine.h"
#include "package/product_flags.h"
#include "package/session_values.h"
#include "ui/message_boxes.h"
#include "wizard/page.h"
#include "wizard/safe_link.h"

namespace {

constexpr int kGreetingText = 1;
constexpr int kGreetingTitle = 65;
constexpr int kGreetingHeading = 103;
constexpr int kLinkText = 105;
constexpr int kLink = 1040;

// String 105 with its first "<a>" pointing at the package's address.
String LinkMarkup() {
    String markup = LanguageString(kLinkText);
    String address;
    Settings().greetingLink.ToWide(address, 1252);
    // A quote would end the attribute early.
    address.RemoveCharsW(L"\"");
    String open(L"<a href=\"");
    open.AppendW(address.WStr());
    open.AppendW(L"\">");
    int at = markup.FindW(L"<a>");
    // Only the first plain opening tag is replaced. A string without one is shown as it stands,
    // with no address added.
    if (at >= 0) markup.ReplaceW(at, 3, open.WStr());
    return markup;
}

bool GreetingHandler(HWND page, UINT message, WPARAM, LPARAM lParam, void*, INT_PTR* result) {
    if (message == WM_INITDIALOG) {
        String text = LanguageCaption(kGreetingText);
        if (PageSpecOf(page).layout == kLayoutHeader) text.PrependW(L"\r\n\r\n");
        SetDlgItemTextW(page, kPagePrompt, text.WStr());
        HWND link = GetDlgItem(page, kLink);
        if (Settings().greetingLink.IsEmpty()) {
            ShowWindow(link, SW_HIDE);
        } else {
            SetWindowTextW(link, LinkMarkup().WStr());
        }
        // Next, not the link before it, is what a user acts on first.
        SetFocus(GetDlgItem(page, kPageNext));
        *result = FALSE;
        return true;
    }
    if (message == WM_NOTIFY) {
        const NMHDR* header = (const NMHDR*)lParam;
        if (header->idFrom == kLink && (header->code == NM_CLICK || header->code == NM_RETURN)) {
            OpenSafeLink(((const NMLINK*)lParam)->item.szUrl);
            *result = 0;
            return true;
        }
    }
    return false;
}

}  // namespace

void ShowGreeting() {
    if (AutomaticMode() || HasProductFlag(pkg::kFlagNoGreetingPage)) return;
    PageLayout layout = LayoutOf(Settings().greetingLayout);
    if (layout == kLayoutPlain) {
        if (!QuestionOkCancel(LanguageString(kGreetingText), LanguageString(kGreetingTitle))) ExitInstaller(1);
        return;
    }
    int heading = layout == kLayoutHeader ? kGreetingHeading : kGreetingTitle;
    PageDefinition definition = {L"GreetingDlg", layout, false, {heading, 0, 48, 49}, GreetingHandler, nullptr};
    if (RunPage(definition) != kPageNext) ExitInstaller(1);
}
