#pragma once

// What every page layout shares, for the wizard's pages and the progress
// window alike: the template of a layout, the side picture and header band,
// the titles, and the header texts drawn over the band.

#include <windows.h>

#include "base/fr_core.h"

enum PageLayout { kLayoutPlain = 0, kLayoutSidePicture = 1, kLayoutHeader = 2 };

// A layout word of the settings: 0 plain, 1 side picture, anything else header.
PageLayout LayoutOf(uint32_t word);
// "Name2", "Name" or "Name3".
String LayoutTemplate(const wchar_t* base, PageLayout layout);

// Bitmap 2 stretched into the side picture (framed by the package's setting)
// or bitmap 3 into the header band.
void ApplyLayoutPictures(HWND dialog, PageLayout layout);
// Layouts 0 and 1: the window title; layout 2: window title string 65, the
// heading 1035 and the product caption 1034.
void SetLayoutTitles(HWND dialog, PageLayout layout, const String& titleW);

// Header caption and heading in black on the band: handles WM_CTLCOLORSTATIC
// for them and returns true with the brush in *result.
bool HeaderTextColour(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result);
