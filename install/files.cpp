/*
 * Carries one file record from its destination to the finished write. The steps run in a fixed
 * order, and a refusal or failure ends the record there while keeping what earlier steps have
 * already added to the run's lists and the removal list. Those lists, held by CurrentInstallRun,
 * are how this code passes on shared files, fonts, shortcuts and drivers.
 */
#include "install/files.h"

#include <windows.h>

#include "install/destinations.h"
#include "install/file_kinds.h"
#include "install/file_writer.h"
#include "install/install_flags.h"
#include "install/install_run.h"
#include "install/overwrite.h"
#include "install/removal_list.h"
#include "package/file_record.h"
#include "package/session.h"
#include "package/string_table.h"
#include "uninstall/install_log.h"
#include "wizard/progress_window.h"

namespace {

// The name "b/0@+" marks an internal file whose path is never shown.
constexpr char kHiddenName[] = "b/0@+";

void ShowDestination(const FileRecord& record, const String& dest) {
    // The path gives way to a fixed status text, both for the whole product and for the one
    // internal name.
    if ((gSession.ProductFlags & kHideFileNames) || record.name == kHiddenName) {
        SetProgressStatus(54);
    } else {
        SetProgressStatusText(dest);
    }
}

// Before any decision, so that a kept or skipped file is still registered
// and reference-counted.
void AddToRegistrationLists(const FileRecord& record, const Destination& dest) {
    InstallRun& run = CurrentInstallRun();
    bool permanent = (record.flags & kFilePermanent) != 0;
    if (record.kind == kKindComServer) run.comFiles.Append(dest.path);
    if (record.kind == kKindTypeLibrary) run.typeLibraries.Append(dest.path);

    // Starts as the plain path and gains a suffix that says how the shared file is to be treated.
    // A permanent file gets kSharedKeep, a kKindShared file that is not permanent stays a bare
    // path, and an empty result means the kind is not shared and adds nothing.
    String shared = dest.path;
    switch (record.kind) {
        case kKindSystemShared: shared.Append(kSharedKeep); break;
        case kKindShared: if (permanent) shared.Append(kSharedKeep); break;
        case kKindComServer: shared.Append(permanent ? kSharedKeep : kSharedComServer); break;
        case kKindTypeLibrary: shared.Append(permanent ? kSharedKeep : kSharedTypeLibrary); break;
        default: shared.Clear(); break;
    }
    if (!shared.IsEmpty()) run.sharedFiles.Append(shared);

    // Only fonts that went to their kind's own folder and may be removed again are listed. Each
    // adds a quoted pair and a blank, such as "Demo" "demo.ttf" for label Demo and name demo.ttf.
    if (record.kind == kKindFont && !permanent && dest.inKindFolder) {
        run.productFonts.AppendList("\"", record.label.CStr(), "\" \"", record.name.CStr(), "\" ", nullptr);
    }
}

void AddShortcutRequest(const FileRecord& record, const String& dest) {
    // A kKindShortcut record always makes a request; a kKindInstall record does so only with a
    // desktop or start menu flag.
    bool forFile = record.kind == kKindInstall && (record.flags & (kFileDesktopShortcut | kFileStartMenuShortcut));
    if (record.kind != kKindShortcut && !forFile) return;
    ShortcutRequest request;
    request.desktop = (record.flags & kFileDesktopShortcut) != 0;
    request.startMenu = (record.flags & kFileStartMenuShortcut) != 0;
    request.fromShortcutKind = record.kind == kKindShortcut;
    request.permanent = (record.flags & kFilePermanent) != 0;
    request.target = dest;
    // The label is read as UTF-8, which is code page 65001.
    ToWide(record.label, 65001, request.name);
    request.icon = record.shortcutIcon;
    request.arguments = record.arguments;
    request.workingFolder = record.workingFolder;
    CurrentInstallRun().shortcutRequests.Append(request);
}

// The folder of an installation-tree file; false (with the "Not installed"
// entry) when it cannot be made.
bool MakeDestinationFolder(const FileRecord& record, const String& dest) {
    String dir = PathFolderPart(dest);
    // The installation folder itself is neither created nor recorded here.
    if (PathsEqual(dir, gSession.InstallDirA)) return true;
    if (!CreateDirectoryTree(dir)) {
        // Taken before FileExists runs, since that call may change the last error.
        DWORD error = GetLastError();
        String reason = FileExists(dir) ? String("Cannot create directory because there is a file with the same name.")
                                        : SystemErrorTextA(error);
        FailureSummary().AppendFormat("%s %s\r\n%s\r\n\r\nNot installed: %s\r\n\r\n",
                                             LanguageStringAnsi(25).CStr(), dir.CStr(), reason.CStr(), dest.CStr());
        return false;
    }
    const FileKindInfo* info = FileKind(record.kind);
    // Shared files are named separately so that their folder is recorded even if the table does
    // not mark the kind as an install-folder kind. For a permanent file the folder is not
    // recorded.
    if (!(record.flags & kFilePermanent) && (info->installFolderKind || record.kind == kKindShared)) {
        RecordInstalledPath(dir, RemovalKind::kFolder);
    }
    return true;
}

// Runs only when WriteFileContent returned true, so a file that failed or waits for a restart is
// not added to the drivers or installed files.
void AfterWrite(const FileRecord& record, const String& dest, const String& progressLine) {
    InstallRun& run = CurrentInstallRun();
    if (gSession.ProductFlags & kLogInstalledFiles) AppendLogConcat(progressLine.CStr(), "\r\n", nullptr);
    switch (record.kind) {
        case kKindFont:
            // Font registration (its own step) sets run.fontAdded.
            break;
        case kKindDriver:
            run.drivers.Append(dest);
            break;
        case kKindMsi:
            // MSI installation runs here once its step exists.
            break;
        case kKindControlPanel:
            // Control-panel applet registration runs here once its step exists.
            break;
        default:
            break;
    }
    // Paths that differ only in the case of ASCII letters give the same entry; other letters keep
    // their case.
    String lower = dest;
    lower.ToLowerAscii();
    run.installedFiles.Append(lower);
}

}  // namespace

void InstallFileRecord(FileRecord& record) {
    // Comes first because it may change record.name, which the progress line and the status
    // display use.
    Destination dest = DecideDestination(record);
    String progressLine;
    progressLine.AppendList(PathNamePart(record.name).CStr(), " >>> ", dest.path.CStr(), nullptr);
    ShowDestination(record, dest.path);

    AddToRegistrationLists(record, dest);
    OverwriteDecision decision = ApplyOverwriteRules(record, dest.path);
    // A kept or skipped file leaves here, with its registration entries made but no shortcut
    // requested.
    if (!decision.install) return;

    // Requested before the write, so the request stands even if the folder or the write fails.
    AddShortcutRequest(record, dest.path);
    // For a destination outside the installation tree no folder is made here; the writer creates a
    // missing one after its first failed attempt.
    if (dest.inInstallationTree && !MakeDestinationFolder(record, dest.path)) return;

    const FileKindInfo* info = FileKind(record.kind);
    if (!(record.flags & kFilePermanent) && info->installFolderKind) {
        // Entered before the write, so a file that only reaches its place at the next restart is
        // also in the removal list.
        RecordInstalledPath(dest.path, RemovalKind::kFile);
    }
    bool scheduled = false;
    if (!WriteFileContent(dest.path, record.content, record.contentLength, record.timeStamp,
                          record.attributes, decision.existed, &scheduled)) {
        return;
    }
    AfterWrite(record, dest.path, progressLine);
}
