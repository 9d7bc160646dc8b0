#pragma once

// A bitmap resource of the program at a control's size. At 96 DPI the system
// stretches it, as the pages have always been drawn; at a larger display
// scale a smooth resample replaces the system's repeated pixels.

#include <windows.h>

// Null when the resource or the memory is missing.
HBITMAP LoadBitmapAtSize(int resource, int width, int height);
