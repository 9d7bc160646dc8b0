#pragma once

// The checks a typed installation directory passes before it is accepted, in
// their fixed order: form, drive, network, length, program-files folders,
// volume, characters, space, confirmation, creation and a write test.

#include "base/fr_core.h"

// The text as the page gave it: trimmed of blanks and line breaks, one pair
// of enclosing double quotes removed.
String CleanTypedDirectory(const String& typedW);

// Shows the message of the first check that fails (or the question the user
// declined) and returns false; true once the directory exists and takes a file.
bool AcceptDirectory(const String& dirW);
