/*
 * Works out the full path of a file record. The subfolder rules run first and may change the
 * record; then remaining subfolder text wins over the uninstall folder flag, and that flag over
 * the kind's own folder.
 */
#include "files/destinations.h"

#include "base/folders.h"
#include "base/path.h"
#include "files/file_kinds.h"
#include "package/install_run.h"
#include "package/session_values.h"

using pkg::FileRecord;

namespace {

String KindBaseFolder(KindBase base) {
    switch (base) {
        case KindBase::kSharedDir: return SharedDirA();
        case KindBase::kFontFolder: return FolderPathA(SpecialFolder::Fonts);
        case KindBase::kSystemFolder: return FolderPathA(SpecialFolder::System);
        case KindBase::kInstallDir: break;
    }
    return InstallDirA();
}

// "setup.ini" in the subfolder field names the file itself.
void ApplySubfolderRules(FileRecord& record) {
    // The emptied subfolder sends such a record on to the flag or kind folder. This comes before
    // the shared-kind rule, which would otherwise discard the file name.
    if (!record.subfolder.IsEmpty() && record.subfolder.FindChar('\\') < 0) {
        record.name = record.subfolder;
        record.subfolder.Clear();
    }
    if (record.kind == kKindShared && CurrentInstallRun().removableTarget &&
        !Settings().removableSharedFolder.IsEmpty()) {
        record.subfolder.Clear();
    }
}

String DestinationInSubfolder(const FileRecord& record) {
    String folder = record.subfolder;
    ExpandSessionVariables(folder);
    // A variable whose value ends in a backslash can double it: "C:\App\\" becomes "C:\App\".
    if (folder.EndsWith("\\\\")) folder.RemoveLast(1);
    String base = record.kind == kKindShared ? SharedDirA() : InstallDirA();
    String dest;
    if (path::IsAbsolute(folder) || !path::Complete(folder, base, dest, 0x1)) dest = folder;
    // A trailing backslash means a folder: "bin\" with a.dll gives bin\a.dll. Without one the text
    // already ends in the file name, so "bin\b.dll" stays as it is.
    if (dest.EndsWith("\\")) dest.Append(path::Name(record.name));
    return dest;
}

}  // namespace

Destination DecideDestination(FileRecord& record) {
    ApplySubfolderRules(record);
    // Null for a kind outside the table. Only the last branch uses it, and that branch relies on a
    // listed kind.
    const FileKindInfo* info = FileKind(record.kind);
    Destination result;
    if (!record.subfolder.IsEmpty()) {
        result.path = DestinationInSubfolder(record);
        result.inInstallationTree = true;
    } else if (record.flags & kFileInUninstallDir) {
        result.path = path::Join(UninstallDirA(), record.name);
    } else {
        result.path = path::Join(KindBaseFolder(info->base), record.name);
        result.inInstallationTree = info->installFolderKind;
        result.inKindFolder = true;
    }
    return result;
}
