/*
 * Takes one quoted text at a time off the front of a list, so callers loop until it returns false.
 */
#include "system/quoted_text.h"

bool TakeQuotedText(String& rest, String& text) {
    text.Clear();
    if (rest.IsEmpty() || rest.At(0) != '"') return false;
    int pos = 1;
    for (;;) {
        int quote = rest.FindChar('"', pos);
        if (quote < 0) {
            // No closing quote: the rest is the text.
            text.Append(rest.CStr() + pos, rest.Len() - pos);
            rest.Clear();
            return true;
        }
        text.Append(rest.CStr() + pos, quote - pos);
        // A doubled quote adds one quote and the scan goes on: "a""b" yields a"b.
        if (quote + 1 < rest.Len() && rest.At(quote + 1) == '"') {
            text.AppendChar('"');
            pos = quote + 2;
            continue;
        }
        rest.RemoveFirst(quote + 1);
        return true;
    }
}
