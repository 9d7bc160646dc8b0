#include "ui/progress_window.h"

#include <windows.h>
#include <commctrl.h>

#include "base/common_controls.h"
#include "base/path.h"

#include "package/product_flags.h"
#include "package/session.h"
#include "package/session_values.h"
#include "ui/dialog_layout.h"
#include "ui/glyphs.h"
#include "ui/message_boxes.h"
#include "ui/window_placement.h"

namespace {

constexpr int kPrompt = 1009;
constexpr int kBar = 1007;
constexpr int kStatus = 1011;
constexpr int kCancel = 1003;
constexpr DWORD kPacingSleepMs = 50;
// A status repaint per file costs more than writing a small file: the bar
// and the status line are repainted at most once a frame, and the timer
// shows what the last calls left pending.
constexpr DWORD kFrameMs = 30;
constexpr UINT_PTR kFrameTimer = 1;
// Under Wine every look at the queue is a server round trip, more than
// writing a small file: per-file callers pump once per tick.
constexpr DWORD kPumpIntervalMs = 10;
DWORD gLastPump = 0;

HWND gBar = nullptr;
// Tick count at which the current stage began. Path updates leave it alone, so a stage that shows
// many files is still timed from its first status line.
DWORD gStageStart = 0;
bool gStageStarted = false;

// What the controls should show next, beside what the bar shows already. Both percentages start at
// -1, outside the bar's range, so the first real value counts as a change.
struct PendingPaint {
    String status;        // wide
    bool statusPending = false;
    int percent = -1;
    int shownPercent = -1;
    bool percentPending = false;
    DWORD lastPaint = 0;
    bool painted = false;
};
PendingPaint gPaint;

HWND Window() { return (HWND)ProgressWindow(); }

bool Uninstalling() { return Session().uninstallMode; }

// Writes only what is pending. With 40 on the bar, a second 40 sends no message and just clears
// the flag. The frame is counted from here even when nothing was pending.
void Flush() {
    if (!Window()) return;
    if (gPaint.statusPending) SetDlgItemTextW(Window(), kStatus, gPaint.status.WStr());
    if (gPaint.percentPending && gPaint.percent != gPaint.shownPercent) {
        SendMessageW(gBar, PBM_SETPOS, gPaint.percent, 0);
        gPaint.shownPercent = gPaint.percent;
    }
    gPaint.statusPending = gPaint.percentPending = false;
    gPaint.lastPaint = GetTickCount();
    gPaint.painted = true;
}

// Paints now when a frame has passed, else leaves it to the frame timer.
void PaintSoon() {
    if (!Window()) return;
    // The unsigned subtraction stays right when the tick count wraps to zero. The painted flag
    // lets the first update through, while lastPaint holds no real time yet.
    if (!gPaint.painted || GetTickCount() - gPaint.lastPaint >= kFrameMs) {
        Flush();
        return;
    }
    // Setting the same id again restarts the timer instead of adding one. After a paint at 0 ms
    // and calls at 10 and 20, a call at 30 paints directly; if none comes, the timer does it.
    SetTimer(Window(), kFrameTimer, kFrameMs, nullptr);
}

// Yes to the question is carried out where the sequence next reports
// progress, not inside whatever waits now: a batch or a registration runs to
// its end first, and no file is half written when the run is taken back.
bool gCancelRequested = false;
bool gCancelAsked = false;  // the question is up: a second click must not stack another

void EnableCancel(bool enable) {
    if (Window()) EnableWindow(GetDlgItem(Window(), kCancel), enable ? TRUE : FALSE);
}

void OnCancel() {
    if (Uninstalling() || HasProductFlag(pkg::kFlagNoCancelWhileInstalling) || gCancelRequested || gCancelAsked)
        return;
    gCancelAsked = true;
    EnableCancel(false);
    gCancelRequested = QuestionYesNo(LanguageString(28), LanguageString(20));
    gCancelAsked = false;
    if (!gCancelRequested) EnableCancel(true);
}

void CarryOutRequestedCancel() {
    if (!gCancelRequested) return;
    gCancelRequested = false;
    CancelInstallation();
}

INT_PTR CALLBACK ProgressProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    INT_PTR brush;
    if (HeaderTextColour(message, wParam, lParam, &brush)) return brush;
    switch (message) {
        case WM_INITDIALOG:
            return TRUE;
        case WM_TIMER:
            if (wParam == kFrameTimer) {
                // A window timer repeats until it is killed, so it is stopped first: one request
                // gives one flush.
                KillTimer(window, kFrameTimer);
                Flush();
            }
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == kCancel || LOWORD(wParam) == IDCANCEL) OnCancel();
            return TRUE;
        case WM_CLOSE:
            OnCancel();
            return TRUE;
        // The return value of a dialog procedure only says that the message was handled; the
        // answer itself travels in DWLP_MSGRESULT.
        case WM_QUERYENDSESSION:
            // The installation is half done: refuse to end the session now.
            SetWindowLongPtrW(window, DWLP_MSGRESULT, FALSE);
            return TRUE;
    }
    return FALSE;
}

// Dialog-position setting: bits 0-1 horizontal, bits 3-4 vertical.
void Place(HWND window) {
    RECT area;
    bool wholeScreen = BackgroundWindow() && HasProductFlag(pkg::kFlagWholeScreen);
    // The work area leaves out the taskbar. The full screen also serves when the query fails, so
    // area is filled either way.
    if (wholeScreen || !SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) {
        area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    RECT own;
    GetWindowRect(window, &own);
    int width = own.right - own.left, height = own.bottom - own.top;
    int x = own.left, y = own.top;
    // A field of 0 keeps the position the dialog was created with. A setting of 25 is 1 + 24: left
    // edge, centred vertically.
    switch (Settings().dialogPosition & 0x3) {
        case 1: x = area.left; break;
        case 2: x = area.right - width; break;
        case 3: x = area.left + (area.right - area.left - width) / 2; break;
    }
    switch (Settings().dialogPosition & 0x18) {
        case 8: y = area.top; break;
        case 16: y = area.bottom - height; break;
        case 24: y = area.top + (area.bottom - area.top - height) / 2; break;
    }
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SetTexts(HWND window, PageLayout layout) {
    bool u = Uninstalling();
    // With the header band the window keeps the product's title (string 65
    // when installing, 55 when uninstalling) and the heading says what runs.
    SetLayoutTitles(window, layout, LanguageString(u ? 55 : 54));
    if (layout == kLayoutHeader && u) SetWindowTextW(window, LanguageString(55).WStr());
    SetDlgItemTextW(window, kPrompt, LanguageCaption(u ? 71 : 39).WStr());
    SetDlgItemTextW(window, kCancel, LanguageCaption(49).WStr());
    if (PageGlyphsWanted()) PutGlyph(GetDlgItem(window, kCancel), kGlyphRefuse, GlyphSize(window));
}

}  // namespace

void CreateProgressWindow() {
    if (!HasProductFlag(pkg::kFlagProgressWindow)) return;
    InitCommonControlClasses(ICC_PROGRESS_CLASS);
    PageLayout layout = LayoutOf(Settings().progressLayout);
    String name = LayoutTemplate(L"ProgressDlg", layout);
    HWND window = CreateDialogParamW((HINSTANCE)ModuleHandle(), name.WStr(), (HWND)BackgroundWindow(),
                                     ProgressProc, 0);
    if (!window) return;  // the installation goes on without it
    ProgressWindow() = window;
    EnableMenuItem(GetSystemMenu(window, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
    GiveProgramIcons(window);
    Place(window);
    gBar = GetDlgItem(window, kBar);
    SendMessageW(gBar, PBM_SETRANGE32, 0, 100);
    // Forgets an earlier window's state; its shown percentage would otherwise suppress the same
    // value on the new bar.
    gPaint = PendingPaint();
    ApplyLayoutPictures(window, layout);
    SetTexts(window, layout);
    if (Uninstalling() || HasProductFlag(pkg::kFlagNoCancelWhileInstalling))
        EnableWindow(GetDlgItem(window, kCancel), FALSE);
    ShowWindow(window, SW_SHOW);
    ProcessPendingMessages();
}

void DestroyProgressWindow() {
    CarryOutRequestedCancel();
    if (!ProgressWindow()) return;
    Flush();
    DestroyWindow(Window());
    ProgressWindow() = nullptr;
    gBar = nullptr;
}

void SetProgressPercent(int percent) {
    if (gBar) {
        gPaint.percent = percent;
        gPaint.percentPending = true;
        PaintSoon();
    }
    ProcessPendingMessages();
}

void SetProgressStatus(int stringNumber) {
    gStageStart = GetTickCount();
    gStageStarted = true;
    SetProgressStatusTextW(LanguageString(stringNumber));
    // A stage is few calls, each maybe long: it shows at once.
    PaintProgressNow();
}

void PaintProgressNow() {
    if (!Window() || !(gPaint.statusPending || gPaint.percentPending)) return;
    KillTimer(Window(), kFrameTimer);
    Flush();
    RedrawWindow(Window(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

namespace {

void ShowStatusText(const String& wideText) {
    // The same text again (one stage's string per hidden file) needs no paint.
    bool shown = gPaint.painted && !gPaint.statusPending && gPaint.status.EqualsW(wideText.WStr());
    if (Window() && !shown) {
        gPaint.status = wideText;
        gPaint.statusPending = true;
        PaintSoon();
    }
}

}  // namespace

void SetProgressStatusText(const String& narrowText) {
    if (Window()) ShowStatusText(path::NarrowToWide(narrowText));
    ProcessMessagesOnTick();
}

void SetProgressStatusTextW(const String& wideText) {
    ShowStatusText(wideText);
    ProcessPendingMessages();
}

void WaitMinimumStepTime() {
    // Puts the stage's text on screen before the wait that is meant to keep it visible.
    Flush();
    if (AutomaticMode()) return;
    if (!gStageStarted) {
        gStageStart = GetTickCount();
        gStageStarted = true;
        return;
    }
    for (;;) {
        if (ProcessPendingMessages()) return;
        LONG elapsed = LONG(GetTickCount() - gStageStart);
        // A start later than now gives a negative difference and ends the wait. With a minimum of
        // 500 ms and a start 120 ms ago, the loop goes on for about 380 ms.
        if (elapsed < 0 || elapsed >= LONG(Settings().minStepTime)) return;
        Sleep(kPacingSleepMs);
    }
}

bool ProcessMessagesOnTick() {
    if (GetTickCount() - gLastPump < kPumpIntervalMs) return false;
    return ProcessPendingMessages();
}

bool ProcessPendingMessages() {
    gLastPump = GetTickCount();
    bool quit = false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT || message.message == WM_DESTROY) quit = true;
        if (Window() && IsDialogMessageW(Window(), &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    CarryOutRequestedCancel();
    return quit;
}
