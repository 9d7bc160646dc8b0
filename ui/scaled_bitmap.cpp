/*
 * Loads a bitmap resource at a requested pixel size. At the default screen DPI LoadImageW does the
 * stretching; at any other, NaturalPixels reads the resource unscaled, ResamplePicture scales it
 * and SectionOf turns the result into a new bitmap. A failed load, read or resample gives null.
 * The caller owns the returned handle.
 */
#include "ui/scaled_bitmap.h"

#include "base/picture_resample.h"

namespace {

// Without a screen DC the default DPI is reported, which sends LoadBitmapAtSize down the plain
// LoadImageW path.
int ScreenDpi() {
    HDC screen = GetDC(nullptr);
    int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : USER_DEFAULT_SCREEN_DPI;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi;
}

BITMAPINFO TopDown(int width, int height, int bits) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes row 0 the top row, the order in which both the reading and the
    // writing side index their pixels.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = WORD(bits);
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// The resource's own pixels as 0x00RRGGBB, rows top-down.
bool NaturalPixels(int resource, Array<uint32_t>& pixels, int* width, int* height) {
    // A device bitmap, not a DIB section: the program's bitmaps are stored
    // run-length encoded, which a DIB section cannot hold.
    HBITMAP natural = (HBITMAP)LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resource), IMAGE_BITMAP, 0,
                                          0, LR_DEFAULTCOLOR);
    if (!natural) return false;
    BITMAP b = {};
    // The sides are checked against the limit before their product sizes the array.
    bool ok = GetObjectW(natural, sizeof(b), &b) != 0 && b.bmWidth > 0 && b.bmHeight > 0 &&
              b.bmWidth <= kMaxResampleSide && b.bmHeight <= kMaxResampleSide;
    if (ok) {
        *width = b.bmWidth;
        *height = b.bmHeight;
        pixels.SetCount(b.bmWidth * b.bmHeight);
        BITMAPINFO info = TopDown(b.bmWidth, b.bmHeight, 32);
        HDC screen = GetDC(nullptr);
        // GetDIBits returns the number of rows copied, so a partial read counts as failure.
        ok = GetDIBits(screen, natural, 0, b.bmHeight, pixels.begin(), &info, DIB_RGB_COLORS) == b.bmHeight;
        ReleaseDC(nullptr, screen);
    }
    DeleteObject(natural);
    return ok;
}

// A 24-bit section: no alpha channel for a control to blend with.
HBITMAP SectionOf(const Array<uint32_t>& pixels, int width, int height) {
    BITMAPINFO info = TopDown(width, height, 24);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section) return nullptr;
    // Rows are padded to a multiple of 4 bytes: a width of 10 needs 30 bytes and gets a stride of
    // 32.
    int stride = (width * 3 + 3) & ~3;
    for (int y = 0; y < height; ++y) {
        BYTE* row = (BYTE*)bits + y * stride;
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixels[y * width + x];
            // Bytes go in as blue, green, red: 0x00112233 is stored as 33 22 11.
            row[x * 3] = BYTE(p), row[x * 3 + 1] = BYTE(p >> 8), row[x * 3 + 2] = BYTE(p >> 16);
        }
    }
    GdiFlush();
    return section;
}

}  // namespace

HBITMAP LoadBitmapAtSize(int resource, int width, int height) {
    if (ScreenDpi() == USER_DEFAULT_SCREEN_DPI) {
        return (HBITMAP)LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resource), IMAGE_BITMAP, width,
                                   height, LR_DEFAULTCOLOR);
    }
    Array<uint32_t> natural, scaled;
    int sw = 0, sh = 0;
    if (!NaturalPixels(resource, natural, &sw, &sh)) return nullptr;
    if (!ResamplePicture(natural.begin(), sw, sh, width, height, scaled)) return nullptr;
    return SectionOf(scaled, width, height);
}
