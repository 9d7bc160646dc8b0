#pragma once

// A licence or readme text in control 1005 of its page: RTF in a rich-edit
// control (links opened only when they are web or mail addresses), UTF-16 or
// UTF-8 after their byte-order marks, else code page 1252; placeholders
// replaced in the form the text is in.

#include <windows.h>

#include "base/fr_core.h"

// The page's messages that concern the text; true when handled.
bool HandlePageText(HWND page, UINT message, WPARAM wParam, LPARAM lParam, const String& text, INT_PTR* result);

// The text as UTF-16 for a plain edit control (not RTF), placeholders
// replaced; exposed for tests.
String DecodePageText(const String& text);
bool IsRichText(const String& text);
