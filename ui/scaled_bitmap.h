#pragma once

// A bitmap resource of the program at a control's size. At 96 DPI the system
// stretches it, as the pages have always been drawn; at any other display
// scale it is resampled here with a smooth filter, whatever filter (often
// repeated pixels) the system's own stretch would use.

#include <windows.h>

// Null when the resource or the memory is missing.
HBITMAP LoadBitmapAtSize(int resource, int width, int height);
