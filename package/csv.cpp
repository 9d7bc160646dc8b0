/*
 * Writes and reads comma-separated records. AppendCsvRecord builds a line from fields, quoting
 * where NeedsQuotes asks for it, and ParseCsvRecord splits such a line again.
 */
#include "package/csv.h"

#include <string.h>

namespace {

bool NeedsQuotes(const String& field) {
    const char* s = field.CStr();
    int n = field.Len();
    if (n == 0) return false;
    for (int i = 0; i < n; i++) {
        // strchr also finds the terminating zero of its set, so a zero byte in the field has to be
        // ruled out separately.
        if (strchr(",\"\t\r\n;|", s[i]) && s[i] != 0) return true;
    }
    // The end spaces need quotes because ParseCsvRecord trims unquoted fields.
    return s[0] == ' ' || s[0] == '\'' || s[n - 1] == ' ';
}

} // namespace

void AppendCsvField(String& out, const String& field) {
    bool quoted = NeedsQuotes(field);
    if (quoted) out.AppendChar('"');
    for (int i = 0; i < field.Len(); i++) {
        char c = field.At(i);
        out.AppendChar(c);
        if (c == '"') out.AppendChar('"');
    }
    if (quoted) out.AppendChar('"');
}

void AppendCsvRecord(String& out, const Vector<String>& fields) {
    if (fields.Count() == 1 && fields[0].IsEmpty()) {
        out.Append("\"\"\r\n");
        return;
    }
    for (int i = 0; i < fields.Count(); i++) {
        if (i > 0) out.AppendChar(',');
        AppendCsvField(out, fields[i]);
    }
    out.Append("\r\n");
}

int ParseCsvRecord(const String& line, Vector<String>& fields) {
    fields.Clear();
    const char* s = line.CStr();
    int n = line.Len(), pos = 0, added = 0;
    // The body runs at least once, so an empty line gives one empty field and returns 1.
    while (true) {
        while (pos < n && s[pos] == ' ') pos++;
        int start = pos;
        bool inQuotes = false;
        while (pos < n && (inQuotes || s[pos] != ',')) {
            // Commas count as separators only while inQuotes is false; an unclosed quote takes in
            // the rest of the line.
            if (s[pos] == '"') inQuotes = !inQuotes; // a doubled quote toggles twice
            pos++;
        }
        String field(s + start, pos - start);
        field.Trim();
        // The enclosing quotes go before pairs are undoubled. In the other order a field of just
        // "" would shrink to one quote instead of becoming empty.
        if (field.Len() >= 2 && field.At(0) == '"' && field.At(field.Len() - 1) == '"') {
            field.KeepRange(1, field.Len() - 2);
        }
        field.ReplaceAll("\"\"", "\"");
        fields.Add(field);
        added++;
        if (pos >= n) break;
        pos++; // the separator; a trailing one leaves a final empty field
    }
    return added;
}
