#include "records/uninstall_data_text.h"

#include "package/csv.h"

#include <initializer_list>

namespace {

constexpr uint32_t kDeleteAtUninstall = 0x8;
const char kAssociationSeparator[] = "~!~";

enum Section { kRemovals, kStrings, kAutoClose, kAssociations, kFirewall, kInf, kMsi, kRegistry,
               kRegistry2, kConditionalDelete, kCreated, kSectionCount };

// In file order; index = Section.
const char* const kHeaders[kSectionCount] = {
    nullptr, "[Strings]", "[AutoClose]", "[Associations]", "[Firewall]", "[INF]",
    "[MSI]", "[Registry]", "[Registry2]", "[ConditionalDelete]", "[Created]"};

void AppendHeader(String& out, Section s) {
    out.Append("\r\n\r\n");
    out.Append(kHeaders[s]);
    out.Append("\r\n");
}

// A record of the line sections that holds a line break could not be read
// back as written, and its tail would be read as a line of its own, perhaps
// a header: such a record is left out.
bool IsOneLine(const String& text) { return text.FindChar('\r') < 0 && text.FindChar('\n') < 0; }

void AppendLines(String& out, Section s, const Vector<String>& lines) {
    if (lines.IsEmpty()) return;
    AppendHeader(out, s);
    for (int i = 0; i < lines.Count(); i++) {
        if (!IsOneLine(lines[i])) continue;
        out.Append(lines[i]);
        out.Append("\r\n");
    }
}

String Utf8(const String& wide) {
    String narrow;
    wide.ToNarrow(narrow, 65001);
    return narrow;
}

Vector<String> Fields(std::initializer_list<String> values) {
    Vector<String> fields;
    for (const String& v : values) fields.Add(v);
    return fields;
}

String Decimal(int64_t value) {
    String s;
    s.AppendInt(value);
    return s;
}

// The next line starting at pos: its text without the break, and pos moved
// past the break (CR LF, LF CR, CR or LF).
bool NextLine(const String& bytes, int& pos, String& line) {
    // A last line without a break is still returned, and a blank line returns true with empty
    // text; false means that the bytes are used up.
    if (pos >= bytes.Len()) return false;
    int end = pos;
    while (end < bytes.Len() && bytes.At(end) != '\r' && bytes.At(end) != '\n') end++;
    line = bytes.Substr(pos, end - pos);
    pos = end;
    if (pos < bytes.Len()) {
        char first = bytes.At(pos++);
        char second = bytes.At(pos);
        // Two different break characters count as one break, two equal ones as two. "a\r\nb" gives
        // "a" and "b", while "a\n\nb" gives "a", an empty line and "b".
        if (pos < bytes.Len() && (second == '\r' || second == '\n') && second != first) pos++;
    }
    return true;
}

int HeaderIndex(const String& trimmed) {
    for (int s = 1; s < kSectionCount; s++) {
        if (trimmed.Equals(kHeaders[s])) return s;
    }
    return -1;
}

// Files from before texts were escaped wrote each text as it was, over as
// many lines as it had, and a line of it that began with "~" or a header
// ended it there and was read as structure. Since then the section opens
// with this marker and each text is one line: "=" and the text with
// backslash, CR and LF escaped, so nothing in it can start a line.
const char kEscapedStringsMarker[] = "~escaped";
const char kEscapedTextLead[] = "=";

String EscapedStringLine(const String& wide) {
    String utf8 = Utf8(wide), line;
    line.Append(kEscapedTextLead);
    for (int i = 0; i < utf8.Len(); i++) {
        char c = utf8.At(i);
        if (c == '\\') line.Append("\\\\");
        else if (c == '\r') line.Append("\\r");
        else if (c == '\n') line.Append("\\n");
        else line.AppendChar(c);
    }
    return line;
}

// The text of an escaped line (without its break), decoded to UTF-16. A
// backslash before anything else stands for itself.
String UnescapedStringText(const String& line) {
    String utf8;
    for (int i = 1; i < line.Len(); i++) {
        char c = line.At(i);
        if (c == '\\' && i + 1 < line.Len()) {
            char next = line.At(i + 1);
            if (next == '\\' || next == 'r' || next == 'n') {
                utf8.AppendChar(next == 'r' ? '\r' : next == 'n' ? '\n' : '\\');
                i++;
                continue;
            }
        }
        utf8.AppendChar(c);
    }
    String wide;
    utf8.ToWide(wide, 65001);
    return wide;
}

// An escaped text is the one line after its id; anything else there (a
// damaged file) gives an empty text and is read again as a line of its own.
String ReadEscapedStringText(const String& bytes, int& pos) {
    int lineStart = pos;
    String raw;
    if (!NextLine(bytes, pos, raw)) return String();
    if (!raw.StartsWith(kEscapedTextLead)) {
        pos = lineStart;
        return String();
    }
    return UnescapedStringText(raw);
}

// A [Strings] text ends at a line beginning with "~" or with another header.
bool EndsStringText(const String& rawLine) {
    // Works on the untrimmed line and matches prefixes, unlike HeaderIndex, which needs the whole
    // trimmed line. The search starts at 2, so a line reading "[Strings]" stays part of the text.
    if (rawLine.StartsWith("~")) return true;
    for (int s = 2; s < kSectionCount; s++) {
        if (rawLine.StartsWith(kHeaders[s])) return true;
    }
    return false;
}

// "~" and an id from 1 to 1000, else 0.
int StringId(const String& trimmed) {
    if (!trimmed.StartsWith("~") || trimmed.Len() < 2) return 0;
    int pos = 1;
    // Requires a digit right after the tilde, so "~-5" and "~ 5" are no ids.
    if (trimmed.At(1) < '0' || trimmed.At(1) > '9') return 0;
    int id = trimmed.ParseInt(pos);
    return id >= 1 && id <= 1000 ? id : 0;
}

// Reads the text lines after a "~id" line; pos ends at the line that ended it.
String ReadStringText(const String& bytes, int& pos) {
    String text;
    int lineStart = pos;
    String raw;
    while (true) {
        lineStart = pos;
        if (!NextLine(bytes, pos, raw)) break;
        if (EndsStringText(raw)) {
            // Puts the ending line back, so that the caller's loop reads it as the next id or
            // header.
            pos = lineStart;
            break;
        }
        // Copies from the source bytes, not from raw, so that breaks inside a text keep their
        // form.
        text.Append(bytes.Data() + lineStart, pos - lineStart);
    }
    // Removes the line break that the formatter puts after each text; trailing white space of the
    // text itself goes with it.
    text.TrimRight();
    String wide;
    text.ToWide(wide, 65001);
    return wide;
}

void AddAssociation(const String& line, UninstallDataContent& content) {
    AssociationRecord r;
    String rest;
    if (!line.SplitAtFirst(kAssociationSeparator, &r.extension, &rest)) return;
    String tail;
    if (!rest.SplitAtFirst(kAssociationSeparator, &r.progId, &tail)) return;
    if (!tail.SplitAtFirst(kAssociationSeparator, &r.verb, &r.icon)) return;
    // For ".abc~!~App.Doc~!~open~!~app.ico~!~+ec" the icon still holds "app.ico~!~+ec" here. This
    // split leaves "app.ico" and the created letters "ec". A bare "+" gives no letters but still
    // sets createdKnown, which differs from a line without the field. The copy is needed because
    // r.icon is also an output of the split.
    String icon = r.icon, created;
    if (icon.SplitAtFirst(kAssociationSeparator, &r.icon, &created) && created.StartsWith("+")) {
        r.createdKnown = true;
        r.created = created.Substr(1);
    }
    if (r.extension.IsEmpty() || r.progId.IsEmpty() || r.verb.IsEmpty()) return;
    content.associations.Add(r);
}

void AddClosingRule(const String& line, UninstallDataContent& content) {
    Vector<String> f;
    if (ParseCsvRecord(line, f) != 4) return;
    pkg::AppClosingRule& rule = content.closingRules.AddNew();
    rule.classPattern = f[0];
    rule.titlePattern = f[1];
    rule.application = f[2];
    rule.kind = (uint32_t)f[3].FindInt();
    // The pass mask is not stored in the file but derived from the kind: kind 2 gives 4, any other
    // kind gives 2.
    rule.passMask = rule.kind == 2 ? 4 : 2;
}

void AddDeletion(const String& line, UninstallDataContent& content) {
    Vector<String> f;
    if (ParseCsvRecord(line, f) != 4) return;
    pkg::FileDeletion& d = content.deletions.AddNew();
    d.pattern = f[0];
    d.dateCondition = (uint32_t)f[1].FindInt();
    d.date = f[2];
    d.flags = (uint32_t)f[3].FindInt();
}

// Written even when empty: the header itself marks the file as one that
// records only what its installation created.
void AppendCreatedSection(String& out, const UninstallDataContent& c) {
    if (!c.createdRecorded) return;
    AppendHeader(out, kCreated);
    for (int i = 0; i < c.createdKeys.Count(); i++) {
        if (!IsOneLine(c.createdKeys[i])) continue;  // a key left out only stays
        out.Append(c.createdKeys[i]);
        out.Append("\r\n");
    }
}

} // namespace

String FormatUninstallData(const UninstallDataContent& c) {
    String out;
    for (int i = 0; i < c.removals.Count(); i++) {
        if (!IsOneLine(c.removals[i])) continue;
        out.Append(c.removals[i]);
        out.Append("\r\n");
    }
    AppendHeader(out, kStrings);
    out.AppendList(kEscapedStringsMarker, "\r\n", nullptr);
    for (int i = 0; i < c.strings.Count(); i++) {
        out.AppendFormat("~%d\r\n", c.strings[i].id);
        out.AppendList(EscapedStringLine(c.strings[i].text).CStr(), "\r\n", nullptr);
    }
    out.AppendFormat("~%d\r\n", pkg::kUninstallerCaptionNumber);
    out.AppendList(EscapedStringLine(c.headerTextW).CStr(), "\r\n", nullptr);

    if (!c.closingRules.IsEmpty()) {
        AppendHeader(out, kAutoClose);
        for (int i = 0; i < c.closingRules.Count(); i++) {
            const pkg::AppClosingRule& r = c.closingRules[i];
            AppendCsvRecord(out, Fields({r.classPattern, r.titlePattern, r.application, Decimal(r.kind)}));
        }
    }
    if (!c.associations.IsEmpty()) {
        AppendHeader(out, kAssociations);
        for (int i = 0; i < c.associations.Count(); i++) {
            const AssociationRecord& a = c.associations[i];
            if (!IsOneLine(a.extension) || !IsOneLine(a.progId) || !IsOneLine(a.verb) || !IsOneLine(a.icon))
                continue;
            out.AppendFormat("%s~!~%s~!~%s~!~%s", a.extension.CStr(), a.progId.CStr(), a.verb.CStr(),
                             a.icon.CStr());
            if (a.createdKnown) out.AppendList("~!~+", a.created.CStr(), nullptr);
            out.Append("\r\n");
        }
    }
    AppendLines(out, kFirewall, c.firewall);
    AppendLines(out, kInf, c.inf);
    AppendLines(out, kMsi, c.msi);
    AppendLines(out, kRegistry, c.registry);
    if (!c.registry2Text.IsEmpty()) {
        AppendHeader(out, kRegistry2);
        out.Append(c.registry2Text);
    }
    String deletions;
    for (int i = 0; i < c.deletions.Count(); i++) {
        const pkg::FileDeletion& d = c.deletions[i];
        if (!(d.flags & kDeleteAtUninstall)) continue;
        AppendCsvRecord(deletions, Fields({d.pattern, Decimal(d.dateCondition), d.date, Decimal(d.flags)}));
    }
    if (!deletions.IsEmpty()) {
        AppendHeader(out, kConditionalDelete);
        out.Append(deletions);
    }
    AppendCreatedSection(out, c);
    return out;
}

void ParseUninstallData(const String& bytes, UninstallDataContent& c) {
    c = UninstallDataContent();
    int section = kRemovals;
    bool escapedStrings = false;
    int pos = 0;
    String raw;
    while (NextLine(bytes, pos, raw)) {
        String line = raw;
        line.Trim();
        int header = HeaderIndex(line);
        if (header > 0) {
            section = header;
            if (header == kCreated) c.createdRecorded = true;
            continue;
        }
        // Blank lines separate sections; only the removal list keeps them
        // (as empty entries, which removal skips).
        if (line.IsEmpty() && section != kRemovals) continue;
        switch (section) {
        case kRemovals: c.removals.Add(line); break;
        case kStrings: {
            if (line.Equals(kEscapedStringsMarker)) {
                escapedStrings = true;
                break;
            }
            int id = StringId(line);
            if (!id) break;
            String text = escapedStrings ? ReadEscapedStringText(bytes, pos) : ReadStringText(bytes, pos);
            if (id == pkg::kUninstallerCaptionNumber) {
                c.headerTextW = text;
            } else {
                UninstallString& s = c.strings.AddNew();
                s.id = id;
                s.text = text;
            }
            break;
        }
        case kAutoClose: AddClosingRule(line, c); break;
        case kAssociations: AddAssociation(line, c); break;
        case kFirewall: c.firewall.Add(line); break;
        case kInf: c.inf.Add(line); break;
        case kMsi: c.msi.Add(line); break;
        case kRegistry: c.registry.Add(line); break;
        case kRegistry2:
            c.registry2Text.Append(line);
            c.registry2Text.Append("\r\n");
            break;
        case kConditionalDelete: AddDeletion(line, c); break;
        case kCreated: c.createdKeys.Add(line); break;
        }
    }
}
