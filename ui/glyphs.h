#pragma once

// The button glyphs (bitmap resources 4 to 7), each scaled to 10 x 10 dialog
// units of its window, the smaller side taken for both.

#include <windows.h>

enum GlyphBitmap { kGlyphAccept = 4, kGlyphRefuse = 5, kGlyphBrowse = 6, kGlyphRetry = 7 };

// The glyph size in pixels for a dialog window.
int GlyphSize(HWND dialog);
// Puts the glyph on the button and precedes its caption by a space. The
// bitmap lives until the process ends (a few per run).
void PutGlyph(HWND button, int bitmap, int size);
// ProductFlags2 0x400: the pages' buttons show glyphs.
bool PageGlyphsWanted();
