#include "records/uninstall_data_merge.h"

#include "base/path.h"

namespace {

// Removal entries keep their kind prefix ("~" folder, "!" registry value), so
// a folder and a file of one name stay two entries.
String RemovalKey(const String& entry) {
    String key = path::NarrowToWide(entry);
    key.ToUpperW();
    return key;
}

String LineKey(const String& line) {
    String key(line);
    key.Trim();
    key.ToLowerAscii();
    return key;
}

String AssociationKey(const AssociationRecord& a) {
    String key;
    key.AppendList(a.extension.CStr(), "~!~", a.progId.CStr(), "~!~", a.verb.CStr(), nullptr);
    key.ToLowerAscii();
    return key;
}

template <typename T, typename KeyOf>
void AppendMissing(Vector<T>& into, const Vector<T>& earlier, KeyOf keyOf) {
    if (earlier.IsEmpty()) return;
    HashMap<String, bool> held(into.Count() + earlier.Count());
    for (int i = 0; i < into.Count(); ++i) held.Set(keyOf(into[i]), true);
    for (int i = 0; i < earlier.Count(); ++i) {
        String key = keyOf(earlier[i]);
        if (key.IsEmpty() || !held.Set(key, true)) continue;
        into.Add(earlier[i]);
    }
}

Vector<String> TextLines(const String& text) {
    Vector<String> lines;
    int start = 0;
    for (int i = 0; i <= text.Len(); ++i) {
        if (i < text.Len() && text.At(i) != '\r' && text.At(i) != '\n') continue;
        if (i > start) lines.Add(text.Substr(start, i - start));
        start = i + 1;
    }
    return lines;
}

// The package's text stays byte for byte; the earlier records it no longer
// holds follow it.
void MergeRegistryEntries(String& text, const String& earlierText) {
    Vector<String> lines = TextLines(text);
    int held = lines.Count();
    AppendMissing(lines, TextLines(earlierText), LineKey);
    if (lines.Count() == held) return;
    if (!text.IsEmpty() && !text.EndsWith("\r\n")) text.Append("\r\n");
    for (int i = held; i < lines.Count(); ++i) text.AppendList(lines[i].CStr(), "\r\n", nullptr);
}

}  // namespace

void MergeEarlierInstallation(UninstallDataContent& content, const UninstallDataContent& earlier) {
    AppendMissing(content.removals, earlier.removals, RemovalKey);
    AppendMissing(content.associations, earlier.associations, AssociationKey);
    AppendMissing(content.firewall, earlier.firewall, LineKey);
    AppendMissing(content.inf, earlier.inf, LineKey);
    AppendMissing(content.msi, earlier.msi, LineKey);
    AppendMissing(content.registry, earlier.registry, LineKey);
    MergeRegistryEntries(content.registry2Text, earlier.registry2Text);
    // The keys the earlier installation created are still the product's,
    // although this run found them there.
    AppendMissing(content.createdKeys, earlier.createdKeys, LineKey);
}
