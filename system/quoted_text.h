#pragma once

// The double-quoted texts of the uninstall key's lists ("SharedFiles",
// "ProductFonts"): a text in double quotes, a doubled quote standing for one.

#include "base/fr_core.h"

// When rest begins with a double quote: takes the text up to the closing
// quote into text, removes it with its quotes from rest, and returns true.
// Otherwise nothing is taken and the result is false.
bool TakeQuotedText(String& rest, String& text);
