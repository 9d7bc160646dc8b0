/*
 * Asks for the package's password and returns only when it was right; an empty setting skips the
 * page. The page's handler checks the typed text with PasswordMatches when Next or Enter is
 * pressed and ends the page itself on a match.
 */
#include "wizard/password_page.h"

#include "base/pbkdf2.h"
#include "package/password_format.h"
#include "package/session_values.h"
#include "ui/message_boxes.h"
#include "wizard/page.h"

namespace {

constexpr int kEdit = 1019;
constexpr int kLabel = 1039;
constexpr int kMaxTyped = 64;
constexpr int kWrongPassword = 102;
constexpr DWORD kMismatchDelayMs = 500;

String TypedPassword(HWND page) {
    wchar_t text[kMaxTyped + 1] = {};
    GetDlgItemTextW(page, kEdit, text, kMaxTyped + 1);
    String narrow;
    String(text).ToNarrow(narrow);
    return narrow;
}

bool PasswordHandler(HWND page, UINT message, WPARAM wParam, LPARAM, void*, INT_PTR* result) {
    if (message == WM_INITDIALOG) {
        SetDlgItemTextW(page, kLabel, LanguageCaption(27).WStr());
        SendDlgItemMessageW(page, kEdit, EM_LIMITTEXT, kMaxTyped, 0);
        SetFocus(GetDlgItem(page, kEdit));
        *result = FALSE;  // the focus is set
        return true;
    }
    if (message == WM_COMMAND && (LOWORD(wParam) == kPageNext || LOWORD(wParam) == IDOK)) {
        if (PasswordMatches(TypedPassword(page), Settings().password)) {
            EndDialog(page, kPageNext);
        } else {
            Sleep(kMismatchDelayMs);  // slows guessing
            ShowErrorMessage(LanguageString(kWrongPassword));
            HWND edit = GetDlgItem(page, kEdit);
            SetFocus(edit);
            // Selects the whole entry, so that the next typing replaces it.
            SendMessageW(edit, EM_SETSEL, 0, -1);
        }
        *result = TRUE;
        // Returning true also after a mismatch is what keeps the page open: the common handling
        // would end it with kPageNext.
        return true;
    }
    return false;
}

}  // namespace

bool PasswordMatches(const String& typed, const String& setting) {
    if (!pkg::IsHashedPassword(setting)) return pkg::ConstantTimeEqual(typed, setting);
    pkg::PasswordHash hash;
    // A hash that cannot be parsed, like a derivation that fails below, counts as a wrong
    // password.
    if (!pkg::ParsePasswordHash(setting, hash)) return false;
    String key;
    // The key is derived in the length of the stored one, so that the two can be compared as a
    // whole.
    if (!DerivePbkdf2Sha256(typed, hash.salt, hash.iterations, hash.key.Len(), key)) return false;
    return pkg::ConstantTimeEqual(key, hash.key);
}

void AskPassword() {
    if (Settings().password.IsEmpty()) return;
    PageDefinition definition = {L"EnterPassword", kLayoutPlain, true, {75, 76, 0, 49}, PasswordHandler, nullptr};
    if (RunPage(definition) != kPageNext) CancelInstallation();
}
