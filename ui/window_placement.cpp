/*
 * Centres a window by halving the spare width and height of a reference rectangle, and picks the
 * owner and icons for the installer's windows.
 */
#include "ui/window_placement.h"

#include "package/product_flags.h"
#include "package/session_values.h"

void CentreOnBackground(HWND window) {
    RECT area;
    HWND background = (HWND)BackgroundWindow();
    // A minimised window reports a rectangle far off the screen, so it is treated like a missing
    // one and area is filled again.
    if (!background || !GetWindowRect(background, &area) || IsIconic(background)) {
        if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0))
            area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    RECT own;
    GetWindowRect(window, &own);
    int width = own.right - own.left, height = own.bottom - own.top;
    int x = area.left + (area.right - area.left - width) / 2;
    int y = area.top + (area.bottom - area.top - height) / 2;
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND MessageOwner() {
    if (ProgressWindow()) return (HWND)ProgressWindow();
    return (HWND)BackgroundWindow();
}

void GiveProgramIcons(HWND window) {
    if (!HasProductFlag(pkg::kFlagPageIcons)) return;
    SendMessageW(window, WM_SETICON, ICON_BIG, (LPARAM)LargeIcon());
    SendMessageW(window, WM_SETICON, ICON_SMALL, (LPARAM)SmallIcon());
}
