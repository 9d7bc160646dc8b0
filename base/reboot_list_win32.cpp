/*
 * Applies InsertLegacyRename to a file on disk: opens or creates it, reads it whole, edits the
 * text in memory and writes it back. It also locates the list and its processor in the Windows
 * folder.
 */
#include "base/reboot_list.h"

#include "base/file.h"
#include "base/file_ops.h"
#include "base/folders.h"
#include "base/path.h"

namespace reboot {

bool AddLegacyRenameTo(const String& iniPathW, const String& name, const String& value) {
    File ini;
    if (ini.Open(iniPathW, kOpenAlways | kOpenWideName) != kFileOk) {
        return false;
    }
    String text;
    if (!ini.ReadAll(text)) {
        return false;
    }
    InsertLegacyRename(text, name, value);
    // Success also requires a clean close.
    return ini.WriteAll(text) && ini.Close();
}

bool AddLegacyRename(const String& name, const String& value) {
    return AddLegacyRenameTo(path::JoinW(FolderPath(SpecialFolder::Windows), String(L"wininit.ini")),
                             name, value);
}

bool LegacyListAvailable() {
    return file::ExistsW(path::JoinW(FolderPath(SpecialFolder::Windows), String(L"wininit.exe")));
}

} // namespace reboot
