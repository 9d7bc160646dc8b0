#pragma once

// Where the installer's windows go: every page and message box is centred on
// the background window, or on the work area when there is none, and owned
// by the progress window, else the background window.

#include <windows.h>

void CentreOnBackground(HWND window);
HWND MessageOwner();
// The program's icons on a page or box, when the package asks for them.
void GiveProgramIcons(HWND window);
