#include "ui/background_window.h"

#include <windows.h>

#include "base/error_text.h"
#include "package/product_flags.h"
#include "package/session.h"
#include "package/session_values.h"
#include "ui/background_paint.h"

namespace {

constexpr wchar_t kClassName[] = L"SEA Window Class";

HWND Window() { return (HWND)Session().backgroundWindow; }

LRESULT CALLBACK BackgroundProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND: {
            RECT client;
            GetClientRect(window, &client);
            PaintBackground((HDC)wParam, client);
            // Nonzero marks the background as erased, so BeginPaint does not report it as still to
            // be done.
            return 1;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            RECT client;
            GetClientRect(window, &client);
            PaintBackgroundTexts(dc, client);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_CLOSE:
            return 0;  // only the exit routine ends it
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterClassOnce(HINSTANCE instance) {
    static bool registered = false;
    if (registered) return true;
    WNDCLASSW c = {};
    // The gradient, picture and text positions depend on the client size, so a resize must repaint
    // the whole window and not merely the newly exposed strip.
    c.style = CS_HREDRAW | CS_VREDRAW;
    c.lpfnWndProc = BackgroundProc;
    c.hInstance = instance;
    c.hCursor = LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW);
    c.lpszClassName = kClassName;
    c.hIcon = (HICON)LargeIcon();
    registered = RegisterClassW(&c) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    return registered;
}

}  // namespace

void CreateBackgroundWindow() {
    unsigned long error = 0;
    if (TryCreateBackgroundWindow(&error)) return;
    FatalFormatW(L"Failed to create the installer's window.  Please reboot your machine and try again.\r\n\r\n"
                 L"Error code %d: %s",
                 int(error), ErrorText(error).WStr());
}

bool TryCreateBackgroundWindow(unsigned long* error) {
    InstallSession& s = Session();
    if (HasProductFlag(pkg::kFlagNoBackgroundWindow) || s.backgroundWindow) return true;
    RECT area;
    if (!HasProductFlag(pkg::kFlagWholeScreen) && !SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) {
        ProductFlags() |= pkg::kFlagWholeScreen;
        area = {0, 0, 1, 1};
    } else if (HasProductFlag(pkg::kFlagWholeScreen)) {
        area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    String caption;
    Settings().taskbarText.ToWide(caption, 1252);
    HINSTANCE instance = (HINSTANCE)s.moduleHandle;
    DWORD style = WS_POPUP | (s.startMinimized ? WS_MINIMIZE : 0);
    HWND window = nullptr;
    if (RegisterClassOnce(instance)) {
        window = CreateWindowExW(0, kClassName, caption.WStr(), style, area.left, area.top, area.right - area.left,
                                 area.bottom - area.top, nullptr, nullptr, instance, nullptr);
    }
    if (!window) {
        *error = GetLastError();
        return false;
    }
    s.backgroundWindow = window;
    ShowWindow(window, SW_HIDE);
    ShowWindow(window, HasProductFlag(pkg::kFlagWholeScreen) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    if (s.startMinimized) ShowWindow(window, SW_SHOWMINIMIZED);
    SetForegroundWindow(window);
    SetActiveWindow(window);
    InvalidateRect(window, nullptr, TRUE);
    SendMessageW(window, WM_SETICON, ICON_BIG, (LPARAM)LargeIcon());
    SendMessageW(window, WM_SETICON, ICON_SMALL, (LPARAM)SmallIcon());
    return true;
}

void RedrawBackgroundWindow() {
    if (!Window()) return;
    // Must precede the repaint, which would otherwise combine the new settings with the old layout
    // and mask.
    ResetBackgroundPicture();
    String caption;
    Settings().taskbarText.ToWide(caption, 1252);
    SetWindowTextW(Window(), caption.WStr());
    InvalidateRect(Window(), nullptr, TRUE);
}

void BringBackgroundToFront() {
    if (Window()) SetForegroundWindow(Window());
}
