/*
 * Walks the value one UTF-16 unit at a time and mirrors the quote state cmd.exe will be in at that
 * point, because a caret is needed outside quotes but would stay in the text inside them. The SET
 * helper joins name and value first, so one outer pair encloses both.
 */
#include "actions/batch_quote.h"

namespace {

bool IsActiveOutsideQuotes(wchar16 c) {
    return c == '&' || c == '|' || c == '<' || c == '>' || c == '(' || c == ')' || c == '^';
}

}  // namespace

void AppendBatchQuotedW(String& script, const wchar16* value) {
    script.AppendCharW('"');
    bool quoted = true;  // cmd.exe's own quote state while it reads the line
    for (const wchar16* p = value; p && *p; ++p) {
        wchar16 c = *p;
        if (c < 0x20 && c != '\t') continue;
        if (c == '%') {
            script.AppendW(WSTR("%%"));
            continue;
        }
        if (c == '"') {
            // The value a"&b clears the state at its quote and comes out as "a"^&b".
            quoted = !quoted;
        } else if (!quoted && IsActiveOutsideQuotes(c)) {
            script.AppendCharW('^');
        }
        script.AppendCharW(c);
    }
    script.AppendCharW('"');
}

void AppendBatchSetLineW(String& script, const wchar16* name, const wchar16* value) {
    String assignment(name);
    assignment.AppendCharW('=');
    assignment.AppendW(value);
    script.AppendW(WSTR("SET "));
    AppendBatchQuotedW(script, assignment.WStr());
    script.AppendW(WSTR("\r\n"));
}
