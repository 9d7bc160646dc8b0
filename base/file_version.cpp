#include "base/file_version.h"

namespace file {

String CleanVersionText(const String& raw) {
    String text(raw);
    text.ReplaceChar(',', '.');
    text.RemoveChars(" \r\n\t");
    return text;
}

String PadVersionText(const String& version) {
    if (version.IsEmpty()) {
        return String();
    }
    String upper(version);
    upper.ToUpperAscii();
    Vector<String> parts;
    upper.Split(parts, ".", kSplitKeepEmpty);
    String out;
    for (int i = 0; i < parts.Count(); i++) {
        if (i > 0) {
            out.AppendChar('.');
        }
        // A part longer than 10 characters gives a negative pad and stays whole; an empty part
        // becomes ten zeros.
        int pad = 10 - parts[i].Len();
        for (int k = 0; k < pad; k++) {
            out.AppendChar('0');
        }
        out.Append(parts[i]);
    }
    return out;
}

} // namespace file
