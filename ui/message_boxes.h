#pragma once

// The installer's message boxes, owned by the progress window when it exists,
// else by the background window.

#include "base/fr_core.h"

// Error icon, OK, titled string 21 (or "Error"). In automatic mode nothing
// is shown unless the package asks for errors there too.
void ShowErrorMessage(const String& textW);

// Question icon, Yes and No; true for Yes.
bool QuestionYesNo(const String& textW, const String& captionW);

// The cancel routine: unless in automatic mode, string 98 with the
// exclamation icon (title string 65); then the exit routine with code 1.
[[noreturn]] void CancelInstallation();
