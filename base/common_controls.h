#pragma once

// The common controls, loaded from System32 (the side-by-side store for
// version 6) on first use instead of being linked: a linked comctl32 is set
// up before the entry point can restrict the DLL search, and its start-up
// loads uxtheme.dll by bare name, from the download folder if one is there.

#include <windows.h>

// InitCommonControlsEx for the ICC_* classes; false when comctl32 or the
// function is missing (the dialogs then lack those controls).
bool InitCommonControlClasses(DWORD classes);
