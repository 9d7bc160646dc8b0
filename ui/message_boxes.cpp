#include "ui/message_boxes.h"

#include <windows.h>

#include "base/sysinfo.h"
#include "package/exit_routine.h"
#include "package/product_flags.h"
#include "package/session.h"
#include "package/session_values.h"
#include "ui/button_row.h"
#include "ui/glyphs.h"
#include "ui/window_placement.h"

namespace {

constexpr wchar_t kDefaultTitle[] = L"Keelhold Setup";

struct BoxButton {
    int id;
    int string;  // caption; 0 keeps the system's
    int glyph;
};

// Right to left: OK or Yes ends at the right, Retry at the left.
const BoxButton kRowOrder[] = {
    {IDOK, 0, kGlyphAccept},     {IDYES, 79, kGlyphAccept},  {IDNO, 80, kGlyphRefuse},
    {IDCANCEL, 49, kGlyphRefuse}, {IDRETRY, 100, kGlyphRetry},
};
constexpr int kRowButtons = sizeof(kRowOrder) / sizeof(kRowOrder[0]);

HHOOK gHook = nullptr;

// Glyphs follow the system version alone, the test that also clears the
// page glyph flag at start-up on systems without image buttons.
bool BoxGlyphs() { return GetSystemVersion().IsServer2003OrLater(); }

int CaptionWidth(HWND button) {
    wchar_t text[256];
    int n = GetWindowTextW(button, text, 256);
    HDC dc = GetDC(button);
    HGDIOBJ old = SelectObject(dc, (HFONT)SendMessageW(button, WM_GETFONT, 0, 0));
    SIZE size = {};
    GetTextExtentPoint32W(dc, text, n, &size);
    SelectObject(dc, old);
    ReleaseDC(button, dc);
    return size.cx;
}

int HorizontalBaseUnit(HWND box) {
    RECT r = {0, 0, 4, 8};
    MapDialogRect(box, &r);
    return r.right;
}

void LocaliseBox(HWND box) {
    GiveProgramIcons(box);
    CentreOnBackground(box);
    bool glyphs = BoxGlyphs();
    int g = glyphs ? GlyphSize(box) : 0;
    ButtonBox row[kRowButtons];
    HWND handles[kRowButtons];
    int count = 0;
    for (const BoxButton& b : kRowOrder) {
        HWND button = GetDlgItem(box, b.id);
        // A box has the buttons its flags asked for. Missing ones leave no gap in row and handles,
        // because count advances for found buttons alone.
        if (!button) continue;
        if (b.string) {
            String caption = LanguageString(b.string);
            if (!caption.IsEmpty()) SetWindowTextW(button, caption.WStr());
        }
        // Has to follow the new caption and precede CaptionWidth: PutGlyph puts a space before the
        // caption, and that space must be measured too.
        if (glyphs) PutGlyph(button, b.glyph, g);
        RECT r;
        GetWindowRect(button, &r);
        // GetWindowRect gives screen coordinates, while the row layout and MoveWindow work in the
        // box's client area. The RECT is converted as two points.
        MapWindowPoints(nullptr, box, (POINT*)&r, 2);
        row[count] = {r.left, r.top, r.right, r.bottom, CaptionWidth(button)};
        handles[count++] = button;
    }
    RECT client;
    GetClientRect(box, &client);
    LayOutButtonRow(row, count, {HorizontalBaseUnit(box), GetSystemMetrics(SM_CXDLGFRAME), g, client.right});
    for (int i = 0; i < count; ++i) {
        MoveWindow(handles[i], row[i].left, row[i].top, row[i].right - row[i].left, row[i].bottom - row[i].top,
                   TRUE);
    }
}

// The box is activated before its own set-up has placed the buttons on some
// systems: the localisation is posted, so that it runs in the box's modal
// loop once that set-up is done.
constexpr UINT kLocaliseMessage = WM_APP + 0x4B48;
WNDPROC gBoxProc = nullptr;

LRESULT CALLBACK BoxSubclass(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC original = gBoxProc;
    if (message == kLocaliseMessage) {
        // The subclass must be off before gBoxProc is cleared; otherwise the next message to the
        // box would reach CallWindowProcW with a null procedure.
        SetWindowLongPtrW(box, GWLP_WNDPROC, (LONG_PTR)original);
        gBoxProc = nullptr;
        LocaliseBox(box);
        return 0;
    }
    return CallWindowProcW(original, box, message, wParam, lParam);
}

// Once, when the box is activated; then the hook goes.
LRESULT CALLBACK BoxHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        HWND box = (HWND)wParam;
        wchar_t cls[16];
        // #32770 is the window class of system dialogs. Activations of other windows are passed on
        // and the hook keeps waiting.
        if (GetClassNameW(box, cls, 16) && lstrcmpW(cls, L"#32770") == 0) {
            HHOOK hook = gHook;
            gHook = nullptr;
            UnhookWindowsHookEx(hook);
            gBoxProc = (WNDPROC)SetWindowLongPtrW(box, GWLP_WNDPROC, (LONG_PTR)BoxSubclass);
            PostMessageW(box, kLocaliseMessage, 0, 0);
            return 0;
        }
    }
    return CallNextHookEx(gHook, code, wParam, lParam);
}

// The box belongs to the background or progress window, which alone it
// disables: the page that asked would stay usable, and a second OK there
// open a second box, a Cancel end the run under the first. So every other
// window of this thread is held, as a task-modal box holds them (whether
// the page is the active window is not reliable without a window manager).
struct HeldWindows {
    HWND owner = nullptr;
    HWND windows[16];
    int count = 0;
};

BOOL CALLBACK HoldWindow(HWND window, LPARAM context) {
    HeldWindows* held = (HeldWindows*)context;
    if (window == held->owner || !IsWindowVisible(window) || !IsWindowEnabled(window)) return TRUE;
    if (held->count == 16) return FALSE;
    EnableWindow(window, FALSE);
    held->windows[held->count++] = window;
    return TRUE;
}

void HoldThreadWindows(HeldWindows& held) { EnumThreadWindows(GetCurrentThreadId(), HoldWindow, (LPARAM)&held); }

void ReleaseThreadWindows(const HeldWindows& held, HWND active) {
    for (int i = held.count - 1; i >= 0; --i) EnableWindow(held.windows[i], TRUE);
    for (int i = 0; i < held.count; ++i)
        if (held.windows[i] == active) SetActiveWindow(active);
}

int Show(const String& textW, const String& captionW, unsigned flags) {
    if (gHook) UnhookWindowsHookEx(gHook);
    gHook = SetWindowsHookExW(WH_CBT, BoxHook, nullptr, GetCurrentThreadId());
    const wchar_t* caption = captionW.IsEmpty() ? kDefaultTitle : (const wchar_t*)captionW.WStr();
    HeldWindows held;
    held.owner = MessageOwner();
    HWND active = GetActiveWindow();
    HoldThreadWindows(held);
    int answer = MessageBoxW(held.owner, textW.WStr(), caption, flags);
    ReleaseThreadWindows(held, active);
    if (gHook) {
        UnhookWindowsHookEx(gHook);
        gHook = nullptr;
    }
    return answer;
}

String From1252(const String& text) {
    String wide;
    text.ToWide(wide, 1252);
    return wide;
}

}  // namespace

void ShowErrorMessage(const String& textW) {
    if (AutomaticMode() && !HasProductFlag(pkg::kFlagErrorsInAutomaticMode)) return;
    String title = LanguageString(21);
    if (title.IsEmpty()) title = L"Error";
    Show(textW, title, MB_OK | MB_ICONERROR);
}

void ShowErrorMessageA(const String& text1252) { ShowErrorMessage(From1252(text1252)); }

bool QuestionYesNo(const String& textW, const String& captionW) {
    // Anything but IDYES counts as no, including the 0 returned when the box could not be shown.
    return Show(textW, captionW, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool QuestionOkCancel(const String& textW, const String& captionW) {
    return Show(textW, captionW, MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

int ShowMessage(const String& textW, const String& captionW, unsigned flags) {
    SetCursor(LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW));
    return Show(textW, captionW, flags);
}

int ShowMessageA(const String& text1252, const String& caption1252, unsigned flags) {
    return ShowMessage(From1252(text1252), From1252(caption1252), flags);
}

void CancelInstallation() {
    if (!AutomaticMode()) {
        bool uninstalling = Session().uninstallMode;
        ShowMessage(LanguageString(uninstalling ? 101 : 98), LanguageString(uninstalling ? 55 : 65),
                    MB_OK | MB_ICONEXCLAMATION);
    }
    // Reached in automatic mode as well, where the message alone is left out.
    ExitInstaller(1);
}
