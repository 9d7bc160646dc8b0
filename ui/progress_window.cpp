#include "ui/progress_window.h"

#include <windows.h>
#include <commctrl.h>

#include "base/common_controls.h"
#include "base/path.h"

#include "package/product_flags.h"
#include "package/session_values.h"
#include "ui/message_boxes.h"

namespace {

constexpr int kPrompt = 1009;
constexpr int kBar = 1007;
constexpr int kStatus = 1011;
constexpr int kCancel = 1003;
constexpr int kHeaderCaption = 1034;
constexpr int kHeaderHeading = 1035;
constexpr DWORD kPacingSleepMs = 50;

HWND gBar = nullptr;
DWORD gStageStart = 0;
bool gStageStarted = false;

HWND Window() { return (HWND)ProgressWindow(); }

void SetText(int id, const String& wide) {
    SetDlgItemTextW(Window(), id, wide.WStr());
}

const wchar_t* TemplateName(int layout) {
    if (layout == 0) return L"ProgressDlg2";
    if (layout == 1) return L"ProgressDlg";
    return L"ProgressDlg3";
}

// Dialog-position setting: bits 0-1 horizontal, bits 3-4 vertical.
void Place(HWND window) {
    RECT area;
    bool wholeScreen = BackgroundWindow() && HasProductFlag(pkg::kFlagWholeScreen);
    if (wholeScreen || !SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) {
        area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    RECT own;
    GetWindowRect(window, &own);
    int width = own.right - own.left, height = own.bottom - own.top;
    int x = own.left, y = own.top;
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

void OnCancel() {
    if (HasProductFlag(pkg::kFlagNoCancelWhileInstalling)) return;
    if (QuestionYesNo(LanguageString(28), LanguageString(20))) CancelInstallation();
}

INT_PTR CALLBACK ProgressProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == kCancel || LOWORD(wParam) == IDCANCEL) OnCancel();
            return TRUE;
        case WM_CLOSE:
            OnCancel();
            return TRUE;
        case WM_QUERYENDSESSION:
            // The installation is half done: refuse to end the session now.
            SetWindowLongPtrW(window, DWLP_MSGRESULT, FALSE);
            return TRUE;
    }
    return FALSE;
}

void SetTexts(int layout) {
    if (layout == 0 || layout == 1) {
        SetWindowTextW(Window(), LanguageString(54).WStr());
    } else {
        SetWindowTextW(Window(), LanguageString(65).WStr());
        SetText(kHeaderHeading, LanguageString(54));
        SetText(kHeaderCaption, Settings().caption);
    }
    SetText(kPrompt, LanguageString(39));
    SetText(kCancel, LanguageString(49));
}

}  // namespace

void CreateProgressWindow() {
    if (!HasProductFlag(pkg::kFlagProgressWindow)) return;
    InitCommonControlClasses(ICC_PROGRESS_CLASS);
    int layout = int(Settings().progressLayout);
    HWND window = CreateDialogParamW((HINSTANCE)ModuleHandle(), TemplateName(layout), (HWND)BackgroundWindow(),
                                     ProgressProc, 0);
    if (!window) return;  // the installation goes on without it
    ProgressWindow() = window;
    EnableMenuItem(GetSystemMenu(window, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
    if (HasProductFlag(pkg::kFlagPageIcons)) {
        SendMessageW(window, WM_SETICON, ICON_BIG, (LPARAM)LargeIcon());
        SendMessageW(window, WM_SETICON, ICON_SMALL, (LPARAM)SmallIcon());
    }
    Place(window);
    gBar = GetDlgItem(window, kBar);
    SendMessageW(gBar, PBM_SETRANGE32, 0, 100);
    SetTexts(layout);
    if (HasProductFlag(pkg::kFlagNoCancelWhileInstalling)) EnableWindow(GetDlgItem(window, kCancel), FALSE);
    ShowWindow(window, SW_SHOW);
    ProcessPendingMessages();
}

void DestroyProgressWindow() {
    if (!ProgressWindow()) return;
    DestroyWindow(Window());
    ProgressWindow() = nullptr;
    gBar = nullptr;
}

void SetProgressPercent(int percent) {
    if (gBar) PostMessageW(gBar, PBM_SETPOS, percent, 0);
    ProcessPendingMessages();
}

void SetProgressStatus(int stringNumber) {
    gStageStart = GetTickCount();
    gStageStarted = true;
    if (Window()) SetText(kStatus, LanguageString(stringNumber));
    ProcessPendingMessages();
}

void SetProgressStatusText(const String& narrowText) {
    if (Window()) {
        SetText(kStatus, path::NarrowToWide(narrowText));
    }
    ProcessPendingMessages();
}

void SetProgressStatusTextW(const String& wideText) {
    if (Window()) SetText(kStatus, wideText);
    ProcessPendingMessages();
}

void WaitMinimumStepTime() {
    if (AutomaticMode()) return;
    if (!gStageStarted) {
        gStageStart = GetTickCount();
        gStageStarted = true;
        return;
    }
    for (;;) {
        if (ProcessPendingMessages()) return;
        LONG elapsed = LONG(GetTickCount() - gStageStart);
        if (elapsed < 0 || elapsed >= LONG(Settings().minStepTime)) return;
        Sleep(kPacingSleepMs);
    }
}

bool ProcessPendingMessages() {
    bool quit = false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT || message.message == WM_DESTROY) quit = true;
        if (Window() && IsDialogMessageW(Window(), &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return quit;
}
