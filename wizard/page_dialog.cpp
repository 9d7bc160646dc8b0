/*
 * Runs a modal page whose behaviour comes from an ordinary dialog procedure. The procedure and its
 * parameter travel in a PageCall on RunPage's stack, which stays valid because the call blocks
 * until the page ends. Messages go to the procedure first, and those it declines get the common
 * button and close handling.
 */
#include "wizard/page_dialog.h"

#include "package/product_flags.h"
#include "package/session_values.h"

namespace {

struct PageCall {
    DLGPROC procedure;
    void* parameter;
};

void Centre(HWND page) {
    RECT area, box;
    HWND background = (HWND)BackgroundWindow();
    if (background) GetWindowRect(background, &area);
    else SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    GetWindowRect(page, &box);
    // Half the difference in size is added to the area's corner: an area 800 wide starting at 100
    // and a page 300 wide give 100 + 500 / 2 = 350.
    int x = area.left + ((area.right - area.left) - (box.right - box.left)) / 2;
    int y = area.top + ((area.bottom - area.top) - (box.bottom - box.top)) / 2;
    SetWindowPos(page, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CommonSetUp(HWND page) {
    EnableMenuItem(GetSystemMenu(page, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
    if (HasProductFlag(pkg::kFlagPageIcons)) {
        SendMessageW(page, WM_SETICON, ICON_BIG, (LPARAM)LargeIcon());
        SendMessageW(page, WM_SETICON, ICON_SMALL, (LPARAM)SmallIcon());
    }
    Centre(page);
}

INT_PTR CALLBACK PageProcedure(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    PageCall* call = (PageCall*)GetWindowLongPtrW(page, DWLP_USER);
    if (message == WM_INITDIALOG) {
        call = (PageCall*)lParam;
        SetWindowLongPtrW(page, DWLP_USER, (LONG_PTR)call);
        CommonSetUp(page);
        // lParam brought the PageCall, so the procedure is given its own parameter instead. Its
        // return value is not used here: TRUE lets the dialog manager set the initial focus.
        call->procedure(page, message, wParam, (LPARAM)call->parameter);
        return TRUE;
    }
    // Messages that come before WM_INITDIALOG find no PageCall stored yet.
    if (!call) return FALSE;
    if (call->procedure(page, message, wParam, lParam)) return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == 1001 || LOWORD(wParam) == 1003)) {
        EndDialog(page, LOWORD(wParam));
        return TRUE;
    }
    if (message == WM_CLOSE) {
        EndDialog(page, 1003);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

INT_PTR RunPage(const String& templateName, DLGPROC procedure, void* parameter) {
    PageCall call{procedure, parameter};
    return DialogBoxParamW((HINSTANCE)ModuleHandle(), templateName.WStr(), (HWND)BackgroundWindow(), PageProcedure,
                           (LPARAM)&call);
}

void SetControlString(HWND page, int control, int number) {
    SetDlgItemTextW(page, control, LanguageString(number).WStr());
}
