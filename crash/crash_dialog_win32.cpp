/*
 * Shows the modal crash dialog and returns what the user chose and typed. ShowCrashDialog keeps a
 * DialogState on its stack and passes its address to DialogProc, which stores it in the dialog's
 * DWLP_USER slot and fills the controls from it. Inform Us copies the two input fields into the
 * state's answer before closing; the other ways out leave the answer at its defaults. The result
 * of DialogBoxParamW is not used, so a dialog that cannot be created also reads as "do not
 * inform".
 */
#include "crash/crash_dialog.h"

#include <windows.h>

namespace {

// These ids must match the controls in the dialog templates. kInformUs and kExit also serve as the
// codes given to EndDialog.
constexpr int kInformUs = 2700;
constexpr int kExit = 2701;
constexpr int kMessage = 2702;
constexpr int kReport = 2703;
constexpr int kCopyReport = 2704;
constexpr int kEmail = 2705;
constexpr int kEmailPrompt = 2706;
constexpr int kComments = 2707;
constexpr int kCommentsPrompt = 2708;
constexpr int kSidePicture = 2709;
constexpr int kHeaderPicture = 2710;
// The program's side picture and header band (bitmaps 2 and 3), when it has them.
constexpr int kSideBitmap = 2;
constexpr int kHeaderBitmap = 3;

// Borrows the caller's two strings; they stay valid because the dialog is modal and
// ShowCrashDialog returns only after it has closed.
struct DialogState {
    const String* report;
    const String* contact;
    bool canInform;
    CrashDialogAnswer answer;
};

String WindowTextA(HWND window) {
    int len = GetWindowTextLengthA(window);
    String text;
    text.SetLen(len);
    // The count passed includes the terminating null, hence len + 1.
    if (len > 0) GetWindowTextA(window, text.Data(), len + 1);
    return text;
}

// The report box's text as it is (CF_TEXT and, so that no code page turns
// it into something else, CF_UNICODETEXT).
void CopyToClipboard(HWND dialog) {
    HWND box = GetDlgItem(dialog, kReport);
    int len = GetWindowTextLengthW(box);
    // The clipboard takes only movable global memory. The size includes the terminator: 10
    // characters need 22 bytes.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, SIZE_T(len + 1) * sizeof(wchar_t));
    if (!memory) return;
    wchar_t* text = static_cast<wchar_t*>(GlobalLock(memory));
    GetWindowTextW(box, text, len + 1);
    GlobalUnlock(memory);
    // Another program may hold the clipboard for a moment (clipboard
    // managers, the system syncing it): try for a second before giving up.
    bool open = false;
    for (int attempt = 0; attempt < 20 && !(open = OpenClipboard(dialog)); ++attempt) Sleep(50);
    if (!open) {
        GlobalFree(memory);
        return;
    }
    EmptyClipboard();
    // On success the system owns the memory and it must not be freed here; on failure it is still
    // ours. Windows derives CF_TEXT from the Unicode text when a program asks for it.
    if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
    CloseClipboard();
}

void ShowPicture(HWND dialog, int control, int bitmap) {
    // Not every layout needs to have both picture controls; one that is absent is skipped, and
    // without the bitmap the control is left as it is.
    if (!GetDlgItem(dialog, control)) return;
    HANDLE image = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(bitmap), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR);
    if (image) SendDlgItemMessageW(dialog, control, STM_SETIMAGE, IMAGE_BITMAP, LPARAM(image));
}

// Uses the ANSI calls because report and contact are char strings in the ANSI code page.
void FillTexts(HWND dialog, const DialogState& state) {
    SetWindowTextA(dialog, "Illegal Operation");
    String message;
    message.Format(
        "We apologize for the inconvenience, but the program has performed an illegal operation and must close.  "
        "Please report this problem to %s by clicking the \"Inform Us\" button below.",
        state.contact->CStr());
    SetDlgItemTextA(dialog, kMessage, message.CStr());
    SetDlgItemTextA(dialog, kReport, state.report->CStr());
    SetDlgItemTextA(dialog, kEmailPrompt,
                    "Please enter your email address.  This is optional but recommended because reproducing the crash "
                    "may require a few questions.");
    SetDlgItemTextA(dialog, kCommentsPrompt, "Comments / steps to reproduce:");
    SetDlgItemTextA(dialog, kInformUs, "Inform Us");
    SetDlgItemTextA(dialog, kCopyReport, "Copy Report");
    SetDlgItemTextA(dialog, kExit, "Exit");
    EnableWindow(GetDlgItem(dialog, kInformUs), state.canInform);
    ShowPicture(dialog, kSidePicture, kSideBitmap);
    ShowPicture(dialog, kHeaderPicture, kHeaderBitmap);
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG has stored the pointer, and messages such as WM_SETFONT arrive
    // before that. Only the Inform Us branch reads it, after the dialog is up.
    DialogState* state = reinterpret_cast<DialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            FillTexts(dialog, *reinterpret_cast<DialogState*>(lParam));
            SetForegroundWindow(dialog);
            // The report reads from its start; the user's first field is the address.
            SendDlgItemMessageW(dialog, kReport, EM_SETSEL, 0, 0);
            SetFocus(GetDlgItem(dialog, kEmail));
            // FALSE tells the dialog manager to keep the focus just set; TRUE would move it to the
            // first tab stop.
            return FALSE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case kCopyReport:
                    CopyToClipboard(dialog);
                    return TRUE;
                case kInformUs:
                    // The button is disabled in this case; the check also covers a command that
                    // arrives by another way.
                    if (!state->canInform) return TRUE;
                    state->answer.informUs = true;
                    state->answer.email = WindowTextA(GetDlgItem(dialog, kEmail));
                    state->answer.comments = WindowTextA(GetDlgItem(dialog, kComments));
                    EndDialog(dialog, kInformUs);
                    return TRUE;
                case kExit:
                // Esc arrives as IDCANCEL and counts as Exit.
                case IDCANCEL:
                    EndDialog(dialog, kExit);
                    return TRUE;
            }
            break;
        case WM_CLOSE:
            EndDialog(dialog, kExit);
            return TRUE;
    }
    return FALSE;
}

// The template names do not follow the layout numbers: layout 0 is ExceptionDlg2 and 1 is
// ExceptionDlg. Any number other than 1 or 2 falls back to the plain one.
const wchar_t* TemplateName(int layout) {
    if (layout == 1) return L"ExceptionDlg";
    if (layout == 2) return L"ExceptionDlg3";
    return L"ExceptionDlg2";
}

}  // namespace

CrashDialogAnswer ShowCrashDialog(const String& report, const String& contact, bool canInform, int layout) {
    DialogState state = {&report, &contact, canInform, {}};
    DialogBoxParamW(GetModuleHandleW(nullptr), TemplateName(layout), nullptr, DialogProc, LPARAM(&state));
    return state.answer;
}
