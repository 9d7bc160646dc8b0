/*
 * Edits the text of a rename list in memory, without touching a file.
 */
#include "base/reboot_list.h"

namespace reboot {

void InsertLegacyRename(String& iniText, const String& name, const String& value) {
    String line;
    // The line break comes first, so the entry can follow the header directly.
    line.AppendList("\r\n", name.CStr(), "=", value.CStr(), nullptr);
    int header = iniText.Find("[rename]", 0, kFindIgnoreCase);
    if (header >= 0) {
        // "[rename]" is eight characters long; new entries land above older ones.
        iniText.Insert(header + 8, line.CStr(), line.Len());
        return;
    }
    if (!iniText.IsEmpty()) {
        char last = iniText.At(iniText.Len() - 1);
        if (last != '\n' && last != '\r') {
            iniText.Append("\r\n");
        }
    }
    iniText.Append("[rename]");
    iniText.Append(line);
}

} // namespace reboot
