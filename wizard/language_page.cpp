#include "wizard/language_page.h"

#include "package/exit_routine.h"
#include "package/product_flags.h"
#include "package/session.h"
#include "package/session_values.h"
#include "ui/background_window.h"
#include "wizard/page.h"

namespace {

constexpr int kList = 1017;
constexpr int kDefaultTitleString = 0;

pkg::PackageSettings& MutableSettings() { return Session().installer.settings; }

void SetDefaultTitle() {
    pkg::PackageSettings& s = MutableSettings();
    s.defaultTitle = s.strings.Get(kDefaultTitleString, s.languageIndex);
    RedrawBackgroundWindow();
}

// The leading tab is part of the list item, so an exact search finds a name only when it also goes
// through Entry.
String Entry(const String& name) {
    String entry(L"\t");
    entry.AppendW(name.WStr());
    return entry;
}

// The user's own language as the system names it, a script or region in
// parentheses at times.
String NativeLanguageName() {
    wchar_t name[128] = {};
    if (!GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SNATIVELANGNAME, name, 128)) return String();
    return String(name);
}

String WithoutRegion(const String& name) {
    String text(name);
    text.KeepBeforeFirstW(L'(');
    text.TrimRightW(L" ");
    return text;
}

// The whole name first: the two Chinese scripts differ only in parentheses.
int FirstSelection(HWND list) {
    const String native = NativeLanguageName();
    const String names[] = {native, WithoutRegion(native), String(L"English")};
    for (const String& name : names) {
        if (name.IsEmpty()) continue;
        int at = (int)SendMessageW(list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)Entry(name).WStr());
        if (at != LB_ERR) return at;
    }
    return 0;
}

void FollowSelection(HWND page) {
    pkg::PackageSettings& s = MutableSettings();
    int at = (int)SendDlgItemMessageW(page, kList, LB_GETCURSEL, 0, 0);
    // LB_GETCURSEL gives -1 when nothing is selected; the language then stays as it was.
    if (at < 0 || at >= s.strings.LanguageCount()) return;
    s.languageIndex = at;
    SetPageTexts(page, PageSpecOf(page));
    if (!HasProductFlag(pkg::kFlagFixedDefaultTitle)) SetDefaultTitle();
}

bool LanguageHandler(HWND page, UINT message, WPARAM wParam, LPARAM, void*, INT_PTR* result) {
    if (message == WM_INITDIALOG) {
        const pkg::StringTable& table = Settings().strings;
        HWND list = GetDlgItem(page, kList);
        for (int i = 0; i < table.LanguageCount(); ++i)
            SendMessageW(list, LB_ADDSTRING, 0, (LPARAM)Entry(table.LanguageName(i)).WStr());
        SendMessageW(list, LB_SETCURSEL, FirstSelection(list), 0);
        // LB_SETCURSEL sends no LBN_SELCHANGE, so the preselected language has to be applied here.
        FollowSelection(page);
        *result = TRUE;
        return true;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == kList) {
        if (HIWORD(wParam) == LBN_SELCHANGE) FollowSelection(page);
        if (HIWORD(wParam) == LBN_DBLCLK) EndDialog(page, kPageNext);
        *result = TRUE;
        return true;
    }
    // Takes the selection over and still returns false, so that the common handling closes the
    // page.
    if (message == WM_COMMAND && LOWORD(wParam) == kPageNext) FollowSelection(page);
    return false;
}

}  // namespace

void ChooseLanguage() {
    const pkg::StringTable& table = Settings().strings;
    if (table.LanguageCount() != 1 && !AutomaticMode()) {
        PageDefinition definition = {L"LanguageDlg", LayoutOf(Settings().languageLayout), false, {94, 82, 48, 49},
                         LanguageHandler, nullptr};
        // Cancel ends without a message: nothing has been asked yet.
        if (RunPage(definition) != kPageNext) ExitInstaller(1);
        pkg::PackageSettings& s = MutableSettings();
        if (s.languageIndex >= table.LanguageCount()) s.languageIndex = table.LanguageCount() - 1;
        if (s.languageIndex < 0) s.languageIndex = 0;
    }
    SetDefaultTitle();
}
