/*
 * Sizes glyphs in dialog units and sets them on buttons.
 */
#include "ui/glyphs.h"

#include "package/product_flags.h"
#include "package/session_values.h"
#include "ui/scaled_bitmap.h"

int GlyphSize(HWND dialog) {
    RECT r = {0, 0, 10, 10};
    MapDialogRect(dialog, &r);
    return r.right < r.bottom ? r.right : r.bottom;
}

void PutGlyph(HWND button, int bitmap, int size) {
    if (!button || size <= 0) return;
    HANDLE image = LoadBitmapAtSize(bitmap, size, size);
    if (!image) return;
    wchar_t caption[256];
    // The caption is read in behind this space, so writing the whole buffer back prepends it; one
    // that already starts with a space stays as it is.
    caption[0] = L' ';
    int n = GetWindowTextW(button, caption + 1, 254);
    if (n == 0 || caption[1] != L' ') SetWindowTextW(button, caption);
    SendMessageW(button, BM_SETIMAGE, IMAGE_BITMAP, (LPARAM)image);
}

bool PageGlyphsWanted() { return (ProductFlags2() & pkg::kFlags2ButtonGlyphs) != 0; }
