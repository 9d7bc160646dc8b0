// Uninstall.DAT is read back from a folder the user can write to: whatever it
// holds, reading it and writing it again must not crash. And whatever the
// translated strings say, a written file must read back as those strings and
// nothing else: no text may end early or add a section the uninstaller acts on.
#include "records/uninstall_data_text.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

namespace {

// A text as UTF-8 can carry it: decoded, and decoded again after encoding, so
// that what is left to check is the file and not the code page.
bool CarriableText(const String& utf8, String& wide) {
    String once, narrow;
    utf8.ToWide(once, 65001);
    once.ToNarrow(narrow, 65001);
    narrow.ToWide(wide, 65001);
    String back;
    wide.ToNarrow(back, 65001);
    String again;
    back.ToWide(again, 65001);
    return again.Equals(wide);
}

// The input, split at zero bytes, as a string table: one text per id of the
// fixed list, the header text last.
bool StringTable(const uint8_t* data, size_t size, UninstallDataContent& content) {
    int id = 0;
    size_t start = 0;
    for (size_t i = 0; i <= size; i++) {
        if (i < size && data[i] != 0) continue;
        String utf8, wide;
        utf8.AppendBytes(data + start, int(i - start));
        start = i + 1;
        if (!CarriableText(utf8, wide)) return false;
        if (pkg::kUninstallerStrings[id] < 0) {
            content.headerTextW = wide;
            return true;
        }
        UninstallString& entry = content.strings.AddNew();
        entry.id = pkg::kUninstallerStrings[id++];
        entry.text = wide;
    }
    return true;
}

void CheckStringsRoundTrip(const uint8_t* data, size_t size) {
    UninstallDataContent written;
    written.removals.Add(String("C:\\Product\\app.exe"));
    if (!StringTable(data, size, written)) return;
    UninstallDataContent read;
    ParseUninstallData(FormatUninstallData(written), read);
    bool same = read.strings.Count() == written.strings.Count() && read.headerTextW.Equals(written.headerTextW);
    for (int i = 0; same && i < read.strings.Count(); i++)
        same = read.strings[i].id == written.strings[i].id && read.strings[i].text.Equals(written.strings[i].text);
    same = same && read.removals.Count() == 3 && read.closingRules.IsEmpty() && read.associations.IsEmpty() &&
           read.firewall.IsEmpty() && read.inf.IsEmpty() && read.msi.IsEmpty() && read.registry.IsEmpty() &&
           read.registry2Text.IsEmpty() && read.deletions.IsEmpty();
    if (!same) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    String bytes;
    bytes.AppendBytes(data, (int)size);
    UninstallDataContent content;
    ParseUninstallData(bytes, content);
    String rewritten = FormatUninstallData(content);
    UninstallDataContent again;
    ParseUninstallData(rewritten, again);
    CheckStringsRoundTrip(data, size);
    return 0;
}
