#pragma once

// Drawing the background window from the settings: the gradient (or its
// bands), the picture in its stretch mode with its transparent index, and the
// title and copyright texts.

#include <windows.h>

void PaintBackground(HDC dc, const RECT& client);
void PaintBackgroundTexts(HDC dc, const RECT& client);
// Forgets the cached picture mask (the picture or its index changed).
void ResetBackgroundPicture();
