#pragma once

// Running one modal page of the wizard: owned by the background window (the
// desktop when there is none), centred on it, with the common set-up.

#include <windows.h>

#include "base/fr_core.h"

// The page procedure gets WM_INITDIALOG after the common set-up; 1001 and
// 1003 end the page with their id unless the procedure handles them, and the
// close box counts as 1003. Returns the id that ended the page.
INT_PTR RunPage(const String& templateName, DLGPROC procedure, void* parameter);

// A control's text from a language string.
void SetControlString(HWND page, int control, int number);
