#include "files/install_file.h"

#include <windows.h>

#include "base/error_text.h"
#include "base/file_ops.h"
#include "base/path.h"
#include "files/content_source.h"
#include "files/destination_facts.h"
#include "files/destinations.h"
#include "files/file_kinds.h"
#include "files/file_writer.h"
#include "package/record_names.h"

#include "package/product_flags.h"
#include "package/install_run.h"
#include "package/installer_package.h"
#include "files/overwrite.h"
#include "records/created_folders.h"
#include "records/removal_list.h"
#include "package/session_values.h"
#include "records/install_log.h"
#include "ui/progress_window.h"

using pkg::FileRecord;

namespace {

// The name "b/0@+" marks an internal file whose path is never shown.
constexpr char kHiddenName[] = "b/0@+";

bool IsPermanent(const FileRecord& record) { return (record.flags & kFilePermanent) != 0; }

void ShowDestination(const FileRecord& record, const String& dest) {
    if (HasProductFlag(pkg::kFlagHideFileNames) || record.name == kHiddenName) {
        SetProgressStatus(54);
    } else {
        SetProgressStatusText(dest);
    }
}

// Before any decision, so that a kept or skipped file is still registered
// and reference-counted.
void AddToRegistrationLists(const FileRecord& record, const Destination& dest) {
    InstallRun& run = CurrentInstallRun();
    bool permanent = IsPermanent(record);
    // These two kinds go into their own list as well as into the shared list below.
    if (record.kind == kKindComServer) run.comFiles.Add(dest.path);
    if (record.kind == kKindTypeLibrary) run.typeLibraries.Add(dest.path);

    bool shared = true;
    String entry = dest.path;
    // The entry is the path plus at most one marker character. System shared files get the keep
    // marker whether permanent or not, while a plain shared file that isn't permanent gets none.
    switch (record.kind) {
        case kKindSystemShared: entry.AppendChar(kSharedKeep); break;
        case kKindShared: if (permanent) entry.AppendChar(kSharedKeep); break;
        case kKindComServer: entry.AppendChar(permanent ? kSharedKeep : kSharedComServer); break;
        case kKindTypeLibrary: entry.AppendChar(permanent ? kSharedKeep : kSharedTypeLibrary); break;
        default: shared = false; break;
    }
    if (shared) run.sharedFiles.Add(entry);

    // A font sent elsewhere by a subfolder or the uninstall folder flag is left out, as is a
    // permanent one.
    if (record.kind == kKindFont && !permanent && dest.inKindFolder) {
        // Quotes inside are doubled: the uninstaller reads the pairs back.
        String label = record.label, name = record.name;
        // Label My "Best" Font with name a.ttf is stored as "My ""Best"" Font" "a.ttf" and a
        // blank, which separates it from the next pair.
        label.ReplaceAll("\"", "\"\"");
        name.ReplaceAll("\"", "\"\"");
        run.productFonts.AppendList("\"", label.CStr(), "\" \"", name.CStr(), "\" ", nullptr);
    }
}

void AddShortcutRequest(const FileRecord& record, const String& dest) {
    // The shortcut flags count only for the plain install kind. The shortcut kind always makes a
    // request, even with neither flag set, and is then marked for startup alone.
    bool forFile = record.kind == kKindInstall && (record.flags & (kFileDesktopShortcut | kFileStartMenuShortcut));
    if (record.kind != kKindShortcut && !forFile) return;
    pkg::ShortcutRequest& request = CurrentInstallRun().shortcutRequests.AddNew();
    request.desktop = (record.flags & kFileDesktopShortcut) != 0;
    request.startMenu = (record.flags & kFileStartMenuShortcut) != 0;
    request.startup = record.kind == kKindShortcut;
    request.permanent = IsPermanent(record);
    request.target = dest;
    request.name = record.label;
    request.icon = record.shortcutIcon;
    request.arguments = record.arguments;
    request.workingFolder = record.workingFolder;
}

// Folders this run made or found, and whether their created chain is in the
// removal list yet. Files arrive folder by folder, so asking the system once
// per folder instead of once per file saves several calls per file; a folder
// removed meanwhile only costs the writer's retry, which makes it again.
HashMap<String, bool>& FoldersMade() {
    // Static, so the set is kept from one record to the next.
    static HashMap<String, bool> folders(64);
    return folders;
}

bool MakeFolderOnce(const String& folder) {
    HashMap<String, bool>& made = FoldersMade();
    if (made.Contains(folder)) return true;
    if (!CreateFolderNoting(folder)) return false;
    made.Set(folder, false);
    made.Rehash(0);
    return true;
}

// A folder's created chain goes into the removal list once.
void RecordFolderOnce(const String& folder) {
    bool* recorded = FoldersMade().Get(folder);
    if (recorded && *recorded) return;
    if (recorded) *recorded = true;
    RecordCreatedChain(folder, InstallDirA());
}

// The folder of an installation-tree file; false (with the "Not installed"
// entry) when it cannot be made.
bool MakeDestinationFolder(const FileRecord& record, const String& dest) {
    String folder = path::Folder(dest);
    if (PathsEqual(folder, InstallDirA())) return true;
    if (!MakeFolderOnce(folder)) {
        DWORD error = GetLastError();
        String reason = file::Exists(folder) ? String("Cannot create directory because there is a file with the same name.")
                                             : ErrorTextA(error);
        FailureSummary().AppendFormat("%s %s\r\n%s\r\n\r\nNot installed: %s\r\n\r\n", LanguageStringAnsi(25).CStr(),
                                      folder.CStr(), reason.CStr(), dest.CStr());
        return false;
    }
    if (!IsPermanent(record) && (FileKind(record.kind)->installFolderKind || record.kind == kKindShared)) {
        RecordFolderOnce(folder);
    }
    return true;
}

void AfterWrite(const FileRecord& record, const String& dest, const String& progressLine) {
    InstallRun& run = CurrentInstallRun();
    if (HasProductFlag(pkg::kFlagLogInstalledFiles)) AppendLogConcat(progressLine.CStr(), "\r\n", nullptr);
    if (record.kind == kKindDriver) run.drivers.Add(dest);
    // Only the installed files list takes the lower-case form; the driver list keeps the path as
    // written.
    String lower = dest;
    lower.ToLowerAscii();
    run.installedFiles.Add(lower);
}

}  // namespace

bool InstallFileRecord(FileRecord& record, String* writtenPath) {
    // Comes before the name check because it can move the subfolder text into the name, and the
    // check must see the values really used. Nothing has been registered when that check fails.
    Destination dest = DecideDestination(record);
    // The folder text may climb on purpose ("%InstallDir%\..\Shared"); the
    // name is relative to it and may not.
    if (HasForbiddenPart(record.name, false) || HasForbiddenPart(record.subfolder, true)) {
        FailureSummary().AppendList("\r\n", LanguageStringAnsi(31).CStr(), " ", dest.path.CStr(), "\r\n",
                                    ErrorTextA(ERROR_INVALID_NAME).CStr(), "\r\n\r\n", nullptr);
        return false;
    }
    String progressLine;
    // Built here and logged only after a successful write, for example "a.dll >>> C:\App\a.dll".
    progressLine.AppendList(path::Name(record.name).CStr(), " >>> ", dest.path.CStr(), nullptr);
    ShowDestination(record, dest.path);

    AddToRegistrationLists(record, dest);
    OverwriteDecision decision = ApplyOverwriteRules(record, dest.path);
    // A file the rules turn down stays registered but gets no shortcut, folder or removal record.
    if (!decision.install) return false;

    AddShortcutRequest(record, dest.path);
    // For other destinations no folder is made here; WriteFileContent creates a missing one after
    // its first failed attempt.
    if (dest.inInstallationTree && !MakeDestinationFolder(record, dest.path)) return false;

    if (!IsPermanent(record) && FileKind(record.kind)->installFolderKind) {
        // Recorded ahead of the write, so the entry is there even when the write fails or is put
        // off to the restart.
        RecordInstalledPath(dest.path, RemovalKind::kFile);
    }
    bool scheduled = false;
    MemoryContent whole((const char*)record.content, int(record.contentSize));
    // Building this reads nothing, but writing from it requires the data area to stand at this
    // record's content. The returns above leave that content unread.
    StreamedContent pieces(SessionInstaller().data);
    // The cast gives both branches the same base type; the two classes are unrelated otherwise and
    // the conditional would not compile.
    ContentSource& content = record.streamed ? static_cast<ContentSource&>(pieces) : whole;
    // A replacement staged for the restart also ends here, so it isn't added to the installed
    // files and *writtenPath stays unset.
    if (!WriteFileContent(dest.path, content, RecordStamp(record), record.attributes, decision.existed, &scheduled)) {
        return false;
    }
    AfterWrite(record, dest.path, progressLine);
    if (writtenPath) *writtenPath = dest.path;
    return true;
}
