#pragma once

// The password page, whenever the package has a password (automatic mode
// too). A wrong password shows string 102 and stays on the page; Cancel ends
// through the cancel routine.
#include "base/fr_core.h"

void AskPassword();

// The typed text (ANSI) against the setting: a salted hash when the setting
// holds one, else the setting itself, byte by byte and with case.
bool PasswordMatches(const String& typed, const String& setting);
