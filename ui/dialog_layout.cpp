/*
 * Fits a dialog to one of three layouts. A settings word becomes a layout in LayoutOf,
 * LayoutTemplate turns that into the name of the dialog template, and once the dialog exists the
 * same layout value goes to ApplyLayoutPictures and SetLayoutTitles. HeaderTextColour is called
 * from the dialog procedure while the window lives. Nothing is stored here: the frame style and
 * the product caption are read from Settings() on each call.
 */
#include "ui/dialog_layout.h"

#include "package/session_values.h"
#include "ui/scaled_bitmap.h"

namespace {

constexpr int kSidePicture = 1021;
constexpr int kHeaderPicture = 1032;
constexpr int kHeaderCaption = 1034;
constexpr int kHeaderHeading = 1035;
constexpr int kSideBitmap = 2;
constexpr int kHeaderBitmap = 3;
constexpr int kWindowTitleWithHeader = 65;

enum SideFrame { kFrameNone = 0, kFrameSunken = 1, kFrameFlat = 2 };

// STM_SETIMAGE hands back the image it replaces, which is deleted here so that repeated calls
// don't pile up bitmaps.
void PaintInto(HWND dialog, int control, int bitmap) {
    HWND picture = GetDlgItem(dialog, control);
    if (!picture) return;
    RECT r;
    GetClientRect(picture, &r);
    HANDLE image = LoadBitmapAtSize(bitmap, r.right, r.bottom);
    HANDLE old = (HANDLE)SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)image);
    if (old && old != image) DeleteObject(old);
}

void FrameSidePicture(HWND dialog) {
    HWND picture = GetDlgItem(dialog, kSidePicture);
    if (!picture) return;
    // Both border styles are cleared first, so the setting replaces the template's frame; a value
    // other than 1 or 2 leaves none.
    LONG_PTR style = GetWindowLongPtrW(picture, GWL_STYLE) & ~WS_BORDER;
    LONG_PTR exStyle = GetWindowLongPtrW(picture, GWL_EXSTYLE) & ~WS_EX_CLIENTEDGE;
    if (Settings().sidePictureFrame == kFrameSunken) exStyle |= WS_EX_CLIENTEDGE;
    if (Settings().sidePictureFrame == kFrameFlat) style |= WS_BORDER;
    SetWindowLongPtrW(picture, GWL_STYLE, style);
    SetWindowLongPtrW(picture, GWL_EXSTYLE, exStyle);
    SetWindowPos(picture, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

}  // namespace

PageLayout LayoutOf(uint32_t word) {
    if (word == 0) return kLayoutPlain;
    if (word == 1) return kLayoutSidePicture;
    return kLayoutHeader;
}

String LayoutTemplate(const wchar_t* base, PageLayout layout) {
    String name(base);
    if (layout == kLayoutPlain) name.AppendW(L"2");
    if (layout == kLayoutHeader) name.AppendW(L"3");
    return name;
}

// The frame comes before the bitmap: a border takes pixels from the client area, and PaintInto
// sizes the bitmap to what is left.
void ApplyLayoutPictures(HWND dialog, PageLayout layout) {
    if (layout == kLayoutSidePicture) {
        FrameSidePicture(dialog);
        PaintInto(dialog, kSidePicture, kSideBitmap);
    } else if (layout == kLayoutHeader) {
        PaintInto(dialog, kHeaderPicture, kHeaderBitmap);
    }
}

void SetLayoutTitles(HWND dialog, PageLayout layout, const String& titleW) {
    if (layout != kLayoutHeader) {
        SetWindowTextW(dialog, titleW.WStr());
        return;
    }
    SetWindowTextW(dialog, LanguageString(kWindowTitleWithHeader).WStr());
    SetDlgItemTextW(dialog, kHeaderHeading, titleW.WStr());
    SetDlgItemTextW(dialog, kHeaderCaption, Settings().caption.WStr());
}

bool HeaderTextColour(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) {
    if (message != WM_CTLCOLORSTATIC) return false;
    int id = GetDlgCtrlID((HWND)lParam);
    if (id != kHeaderCaption && id != kHeaderHeading) return false;
    HDC dc = (HDC)wParam;
    SetTextColor(dc, RGB(0, 0, 0));
    // Transparent text and the hollow brush leave the band's picture visible behind the letters.
    // The dialog procedure must return the brush itself, as ProgressProc does, not through
    // DWLP_MSGRESULT.
    SetBkMode(dc, TRANSPARENT);
    *result = (INT_PTR)GetStockObject(NULL_BRUSH);
    return true;
}
