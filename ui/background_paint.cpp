#include "ui/background_paint.h"

#include "base/dll.h"
#include "package/packed_bitmap.h"
#include "package/session_values.h"

namespace {

enum Stretch { kStretchFill = 0, kStretchKeepProportions = 1, kStretchNatural = 2, kStretchTile = 3 };
constexpr uint32_t kNoTransparentIndex = 0xFFFFFFFF;
constexpr double kTitlePoints = 26, kCopyrightPoints = 16;
constexpr int kMinimumPoints = 6;

typedef BOOL(WINAPI* GradientFillFn)(HDC, PTRIVERTEX, ULONG, PVOID, ULONG, ULONG);

// --- Gradient -------------------------------------------------------------------

void FillBands(HDC dc, const RECT& c, COLORREF top, COLORREF bottom) {
    int height = c.bottom - c.top;
    // Taller areas get thicker bands, which limits the number of brushes: height 200 gives 0,
    // raised to 1; 600 gives 2; 1080 gives 4, cut to 3.
    int band = height / 224;
    if (band < 1) band = 1;
    if (band > 3) band = 3;
    for (int y = 0; y < height; y += band) {
        // Scaled by height - 1 so that y = height - 1 gives exactly the bottom colour: going from
        // 0 to 255 over 600 rows, y = 299 gives 127. A height of 1 would divide by zero without
        // the test.
        auto step = [&](int a, int b) { return a + (b - a) * y / (height > 1 ? height - 1 : 1); };
        COLORREF colour = RGB(step(GetRValue(top), GetRValue(bottom)), step(GetGValue(top), GetGValue(bottom)),
                              step(GetBValue(top), GetBValue(bottom)));
        HBRUSH brush = CreateSolidBrush(colour);
        RECT r = {c.left, c.top + y, c.right, c.top + y + band};
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    }
}

bool Gradient(HDC dc, const RECT& c, COLORREF top, COLORREF bottom) {
    static GradientFillFn fill = SystemFunction<GradientFillFn>(L"msimg32.dll", "GradientFill");
    if (!fill) return false;
    TRIVERTEX v[2] = {
        {c.left, c.top, COLOR16(GetRValue(top) << 8), COLOR16(GetGValue(top) << 8), COLOR16(GetBValue(top) << 8), 0},
        {c.right, c.bottom, COLOR16(GetRValue(bottom) << 8), COLOR16(GetGValue(bottom) << 8),
         COLOR16(GetBValue(bottom) << 8), 0},
    };
    GRADIENT_RECT r = {0, 1};
    return fill(dc, v, 2, &r, 1, GRADIENT_FILL_RECT_V) != FALSE;
}

// --- Picture --------------------------------------------------------------------

struct PictureCache {
    bool parsed = false;
    pkg::PackedBitmap layout;
    HBITMAP mask = nullptr;  // white where the transparent index is
    String orImage;          // the picture with transparent pixels black
};
PictureCache gPicture;

const String& Picture() { return Settings().backgroundPicture; }

const pkg::PackedBitmap& Layout() {
    if (!gPicture.parsed) {
        gPicture.layout = pkg::ParsePackedBitmap(Picture());
        gPicture.parsed = true;
    }
    return gPicture.layout;
}

bool Transparent() { return Settings().bitmapTpi != kNoTransparentIndex; }

void BuildMask() {
    const pkg::PackedBitmap& b = Layout();
    int rowBytes = ((b.width + 15) / 16) * 2;  // monochrome rows are word-aligned
    String bits;
    bits.Fill('\0', rowBytes * b.Rows());
    uint32_t index = Settings().bitmapTpi;
    gPicture.orImage = Picture();
    for (int y = 0; y < b.Rows(); ++y) {
        for (int x = 0; x < b.width; ++x) {
            if (pkg::PackedBitmapPixel(Picture(), b, x, y) != index) continue;
            // The leftmost pixel is the highest bit: x = 10 sets 0x20 in the row's second byte.
            bits.Ref(y * rowBytes + x / 8) |= char(0x80 >> (x % 8));
            // Above 8 bits a pixel holds its own colour, so its bytes are cleared pixel by pixel.
            // Up to 8 bits it is a palette number, and blackening that one palette entry after the
            // loop covers these pixels together.
            if (b.bitCount > 8) {
                // A positive height means the rows are stored bottom-up: with 3 rows, y = 0 is
                // stored row 2.
                int row = b.height > 0 ? b.Rows() - 1 - y : y;
                int at = b.pixelOffset + row * b.stride + x * (b.bitCount / 8);
                for (int i = 0; i < b.bitCount / 8; ++i) gPicture.orImage.SetAt(at + i, 0);
            }
        }
    }
    if (b.bitCount <= 8 && int(index) < b.paletteEntries) {
        for (int i = 0; i < 3; ++i) gPicture.orImage.SetAt(b.paletteOffset + int(index) * b.paletteEntrySize + i, 0);
    }
    gPicture.mask = CreateBitmap(b.width, b.Rows(), 1, 1, bits.Data());
}

// Works for the picture and for orImage alike, because the copy keeps the header, palette and
// pixel positions that Layout() found.
void Blit(HDC dc, const String& dib, int x, int y, int w, int h, DWORD rop) {
    const pkg::PackedBitmap& b = Layout();
    StretchDIBits(dc, x, y, w, h, 0, 0, b.width, b.Rows(), dib.Data() + b.pixelOffset, (const BITMAPINFO*)dib.Data(),
                  DIB_RGB_COLORS, rop);
}

void DrawPictureAt(HDC dc, int x, int y, int w, int h) {
    if (!Transparent()) {
        Blit(dc, Picture(), x, y, w, h, SRCCOPY);
        return;
    }
    if (!gPicture.mask) BuildMask();
    const pkg::PackedBitmap& b = Layout();
    HDC maskDc = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(maskDc, gPicture.mask);
    // A monochrome source takes the text colour for 0 bits and the background colour for 1 bits.
    // AND with white keeps the window's pixels under the transparent parts, AND with black clears
    // the rest for the OR below: 0x40 under an opaque 0x90 becomes 0, then 0x90.
    COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
    COLORREF oldBack = SetBkColor(dc, RGB(255, 255, 255));
    StretchBlt(dc, x, y, w, h, maskDc, 0, 0, b.width, b.Rows(), SRCAND);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
    SelectObject(maskDc, old);
    DeleteDC(maskDc);
    Blit(dc, gPicture.orImage, x, y, w, h, SRCPAINT);
}

// A small picture tiled one blit at a time costs a blit per tile on every
// repaint: a million for a 1 x 1 picture. The picture is repeated into a
// block of at least kTileSpan pixels a side first, by doubling what is
// already there, and the block is tiled.
constexpr int kTileSpan = 256;

void DrawTilesOneByOne(HDC dc, const RECT& c, int pw, int ph) {
    for (int y = c.top; y < c.bottom; y += ph)
        for (int x = c.left; x < c.right; x += pw) Blit(dc, Picture(), x, y, pw, ph, SRCCOPY);
}

void DrawTiles(HDC dc, const RECT& c) {
    const pkg::PackedBitmap& b = Layout();
    int pw = b.width, ph = b.Rows(), bw = pw, bh = ph;
    while (bw < kTileSpan) bw *= 2;
    while (bh < kTileSpan) bh *= 2;
    HDC block = CreateCompatibleDC(dc);
    HBITMAP bits = block ? CreateCompatibleBitmap(dc, bw, bh) : nullptr;
    if (!bits) {
        if (block) DeleteDC(block);
        DrawTilesOneByOne(dc, c, pw, ph);
        return;
    }
    HGDIOBJ old = SelectObject(block, bits);
    SetStretchBltMode(block, COLORONCOLOR);
    Blit(block, Picture(), 0, 0, pw, ph, SRCCOPY);
    for (int w = pw; w < bw; w *= 2) BitBlt(block, w, 0, w, ph, block, 0, 0, SRCCOPY);
    for (int h = ph; h < bh; h *= 2) BitBlt(block, 0, h, bw, h, block, 0, 0, SRCCOPY);
    for (int y = c.top; y < c.bottom; y += bh)
        for (int x = c.left; x < c.right; x += bw) BitBlt(dc, x, y, bw, bh, block, 0, 0, SRCCOPY);
    SelectObject(block, old);
    DeleteObject(bits);
    DeleteDC(block);
}

void DrawPicture(HDC dc, const RECT& c) {
    const pkg::PackedBitmap& b = Layout();
    uint32_t percent = Settings().bitmapSize;
    if (!b.Valid() || percent == 0) return;
    if (percent > 100) percent = 100;
    int cw = c.right - c.left, ch = c.bottom - c.top;
    SetStretchBltMode(dc, COLORONCOLOR);
    if (Settings().stretchMode == kStretchTile) {
        DrawTiles(dc, c);
        return;
    }
    int tw = int(int64_t(cw) * percent / 100), th = int(int64_t(ch) * percent / 100);
    int tx = c.left + (cw - tw) / 2, ty = c.top + (ch - th) / 2;
    int w = tw, h = th;
    if (Settings().stretchMode == kStretchKeepProportions) {
        if (int64_t(tw) * b.Rows() > int64_t(th) * b.width) {
            w = int(int64_t(th) * b.width / b.Rows());
        } else {
            h = int(int64_t(tw) * b.Rows() / b.width);
        }
    } else if (Settings().stretchMode == kStretchNatural) {
        w = b.width;
        h = b.Rows();
    }
    DrawPictureAt(dc, tx + (tw - w) / 2, ty + (th - h) / 2, w, h);
}

// --- Texts ----------------------------------------------------------------------

int CALLBACK FaceFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *(bool*)found = true;
    return 0;
}

String InstalledFace(HDC dc, const String& list1252) {
    String wide;
    list1252.ToWide(wide, 1252);
    Vector<String> faces;
    wide.SplitW(faces, L",");
    for (int i = 0; i < faces.Count(); ++i) {
        String face = faces[i];
        face.TrimW();
        // lfFaceName holds 32 characters including the terminator and lstrcpyW checks no bound, so
        // longer names must be dropped here.
        if (face.IsEmpty() || face.WLen() >= LF_FACESIZE) continue;
        LOGFONTW query = {};
        query.lfCharSet = DEFAULT_CHARSET;
        lstrcpyW(query.lfFaceName, face.WStr());
        bool found = false;
        EnumFontFamiliesExW(dc, &query, FaceFound, (LPARAM)&found, 0);
        if (found) return face;
    }
    return String(L"Arial");
}

// The caller owns the font. A positive height asks for a cell height, which DrawText also uses as
// its line spacing: 26 points at 96 dpi give 35 pixels.
HFONT MakeFont(HDC dc, const String& face, int points, int* height) {
    *height = MulDiv(GetDeviceCaps(dc, LOGPIXELSY), points, 72);
    return CreateFontW(*height, 0, 0, 0, 900, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS,
                       CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, face.WStr());
}

void SplitLines(const String& text, Vector<String>& lines) {
    String normal = text;
    // The pairs go first; otherwise one "\r\n" would turn into two line breaks.
    normal.ReplaceAllW(L"\r\n", L"\n");
    normal.ReplaceCharW(L'\r', L'\n');
    normal.SplitW(lines, L"\n");
}

SIZE Measure(HDC dc, const Vector<String>& lines) {
    SIZE total = {0, 0};
    for (int i = 0; i < lines.Count(); ++i) {
        SIZE s = {};
        GetTextExtentPoint32W(dc, lines[i].WStr(), lines[i].WLen(), &s);
        if (s.cx > total.cx) total.cx = s.cx;
        total.cy += s.cy;
    }
    return total;
}

struct TextSpec {
    const String& text;  // wide
    const String& fonts;
    double points;
    COLORREF colour;
    uint32_t position;   // 0 none, 1-3 top left/centre/right, 4-6 bottom
    int shadow;
};

void DrawText(HDC dc, const RECT& c, const TextSpec& t) {
    if (t.text.IsEmpty() || t.position == 0 || t.position > 6) return;
    int cw = c.right - c.left, ch = c.bottom - c.top;
    int mx = cw / 200, my = ch / 400, d = t.shadow;
    Vector<String> lines;
    SplitLines(t.text, lines);
    String face = InstalledFace(dc, t.fonts);
    int points = int(t.points), height = 0;
    HFONT font = MakeFont(dc, face, points, &height);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size = Measure(dc, lines);
    // Too tall shrinks it too: at a large display scale a title that fits at
    // 96 DPI can be taller than the window, and would start above its top.
    while (points > kMinimumPoints && (size.cx + mx + d >= cw || size.cy + my + d >= ch)) {
        SelectObject(dc, old);
        DeleteObject(font);
        font = MakeFont(dc, face, --points, &height);
        SelectObject(dc, font);
        size = Measure(dc, lines);
    }
    int y = t.position <= 3 ? my : ch - size.cy - my - d;
    int band = cw - 2 * (mx + d);
    SetBkMode(dc, TRANSPARENT);
    for (int i = 0; i < lines.Count(); ++i, y += height) {
        SIZE s = {};
        GetTextExtentPoint32W(dc, lines[i].WStr(), lines[i].WLen(), &s);
        int x = mx;
        int column = (t.position - 1) % 3;  // 0 left, 1 centre, 2 right
        if (column == 1) x += (band - s.cx) / 2;
        if (column == 2) x += band - s.cx;
        if (d) {
            SetTextColor(dc, RGB(0, 0, 0));
            TextOutW(dc, c.left + x + d, c.top + y + d, lines[i].WStr(), lines[i].WLen());
        }
        SetTextColor(dc, t.colour);
        TextOutW(dc, c.left + x, c.top + y, lines[i].WStr(), lines[i].WLen());
    }
    SelectObject(dc, old);
    DeleteObject(font);
}

}  // namespace

void PaintBackground(HDC dc, const RECT& c) {
    const pkg::PackageSettings& s = Settings();
    // One colour skips Gradient altogether; with two, FillBands steps in when the system function
    // is missing or its call fails.
    if (s.MonoColor() || !Gradient(dc, c, s.topColour, s.bottomColour)) {
        if (s.MonoColor()) {
            HBRUSH brush = CreateSolidBrush(s.topColour);
            FillRect(dc, &c, brush);
            DeleteObject(brush);
        } else {
            FillBands(dc, c, s.topColour, s.bottomColour);
        }
    }
    DrawPicture(dc, c);
}

void PaintBackgroundTexts(HDC dc, const RECT& c) {
    const pkg::PackageSettings& s = Settings();
    const String& title = s.displayTitle.IsEmpty() ? s.defaultTitle : s.displayTitle;
    DrawText(dc, c, {title, s.titleFont, s.titleSize * kTitlePoints, s.titleColour, s.titlePosition, int(s.titleShadow)});
    DrawText(dc, c, {s.copyrightText, s.copyrightFont, s.copyrightSize * kCopyrightPoints, s.copyrightColour,
                     s.copyrightPosition, 0});
}

void ResetBackgroundPicture() {
    // The assignment below overwrites the handle without freeing it, so the mask must be deleted
    // first.
    if (gPicture.mask) DeleteObject(gPicture.mask);
    gPicture = PictureCache();
}
