/*
 * Turns a file record into a full path and two facts for the later steps: whether the file belongs
 * to the installation tree and whether it lies in its kind's own folder. DecideDestination first
 * normalises the subfolder and name in the caller's record, so later steps see the changed values.
 * A remaining subfolder then wins over the uninstall-folder flag, which wins over the kind's base
 * folder.
 */
#include "install/destinations.h"

#include "install/file_kinds.h"
#include "install/install_run.h"
#include "package/file_record.h"
#include "package/session.h"

namespace {

String KindBaseFolder(KindBase base) {
    switch (base) {
        case KindBase::kSharedDir: return gSession.SharedDir;
        case KindBase::kFontFolder: return FontsFolderA();
        case KindBase::kSystemFolder: return SystemFolderA();
        case KindBase::kInstallDir: break;
    }
    return gSession.InstallDirA;
}

// "setup.ini" in the subfolder field names the file itself.
void ApplySubfolderRules(FileRecord& record) {
    if (!record.subfolder.IsEmpty() && record.subfolder.Find('\\') < 0) {
        record.name = record.subfolder;
        record.subfolder.Clear();
    }
    // With the subfolder cleared, DecideDestination falls through to the uninstall folder or the
    // kind's base folder.
    if (record.kind == kKindShared && CurrentInstallRun().removableTarget &&
        !gSession.removableSharedSubdir.IsEmpty()) {
        record.subfolder.Clear();
    }
}

String DestinationInSubfolder(const FileRecord& record) {
    String folder = record.subfolder;
    ExpandFolderVariables(folder);
    // An expanded variable may end in a backslash of its own: "C:\App\\" becomes "C:\App\".
    if (folder.EndsWith("\\\\")) folder.RemoveLast(1);
    const String& base = record.kind == kKindShared ? gSession.SharedDir : gSession.InstallDirA;
    String dest = folder;
    if (!PathIsAbsolute(folder)) dest = PathJoin(base, folder);
    // A trailing backslash means a folder, so the file name is added. Without one the subfolder is
    // already the whole file path: "docs\" with a.txt gives docs\a.txt, while "docs\b.txt" stays
    // as it is.
    if (dest.EndsWith("\\")) dest.Append(PathNamePart(record.name));
    return dest;
}

}  // namespace

Destination DecideDestination(FileRecord& record) {
    ApplySubfolderRules(record);
    const FileKindInfo* info = FileKind(record.kind);
    Destination result;
    if (!record.subfolder.IsEmpty()) {
        result.path = DestinationInSubfolder(record);
        result.inInstallationTree = true;
    } else if (record.flags & kFileInUninstallDir) {
        result.path = PathJoin(gSession.UninstallDirA, record.name);
    } else {
        result.path = PathJoin(KindBaseFolder(info->base), record.name);
        result.inInstallationTree = info->installFolderKind;
        result.inKindFolder = true;
    }
    return result;
}
