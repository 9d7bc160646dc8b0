#pragma once

// The installer's message boxes. Every message the program shows goes
// through these routines: owned by the progress window when it exists, else
// by the background window, centred on it, and localised on the way (button
// captions from the string table, glyphs, the button row laid out right to
// left).

#include "base/fr_core.h"

// Error icon, OK, titled string 21 (or "Error"). In automatic mode nothing
// is shown unless the package asks for errors there too.
void ShowErrorMessage(const String& textW);
void ShowErrorMessageA(const String& text1252);

// Question icon, Yes and No; true for Yes.
bool QuestionYesNo(const String& textW, const String& captionW);
// Question icon, OK and Cancel; true for OK.
bool QuestionOkCancel(const String& textW, const String& captionW);

// Any other box: the given MB_ flags (icon and buttons), the title
// "Keelhold Setup" when captionW is empty; returns the button pressed.
int ShowMessage(const String& textW, const String& captionW, unsigned flags);
int ShowMessageA(const String& text1252, const String& caption1252, unsigned flags);

// The cancel routine: the registered undoing of an installation under way
// (package/rollback_routine.h); then, unless in automatic mode, string 98 (101
// when uninstalling) with the exclamation icon, titled string 65 (55); then
// the exit routine with code 1.
[[noreturn]] void CancelInstallation();
