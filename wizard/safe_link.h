#pragma once

// Links in the pages' texts come from the package: only web and mail
// addresses are opened through the shell. A file, a program or a share path
// does nothing, so a click in a licence can never start a program.

#include "base/fr_core.h"

bool IsSafeLink(const wchar_t* address);
void OpenSafeLink(const wchar_t* address);
