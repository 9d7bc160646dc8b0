#include "uninstall/uninstall_steps.h"

#include <windows.h>

#include "package/product_flags.h"

#include "base/file_ops.h"
#include "base/folders.h"
#include "base/path.h"
#include "base/registry.h"
#include "records/removal_list.h"
#include "records/uninstall_key.h"
#include "package/session.h"
#include "actions/batch_runner.h"
#include "actions/deletion.h"
#include "uninstall/install_folder_removal.h"
#include "records/install_log.h"
#include "records/uninstall_data.h"
#include "system/drivers.h"
#include "system/firewall_exceptions.h"
#include "system/fonts.h"
#include "system/msi_packages.h"
#include "system/search_path.h"
#include "system/shared_files.h"
#include "uninstall/uninstall_progress.h"
#include "shell/associations.h"
#include "shell/registry_entries.h"
#include "shell/shortcuts.h"

namespace {

constexpr int kMaxFolderLevels = 50;
constexpr int kMaxStartMenuLevels = 20;
constexpr int kRemovalFolderBuckets = 40;
constexpr int kFileDeletionPrefixString = 58;
constexpr int kRegistryStatusString = 69;
constexpr int kAssociationStatusString = 70;

pkg::PackageSettings& Settings() { return Session().installer.settings; }

// The files step 7 deleted, ASCII lower-case, for the pending-operation
// cleanup; and the folder entries it set aside for step 9.
Vector<String> gDeletedFiles;
Vector<String> gFolders;
HashMap<String, bool> gNotedFolders{64};
String gInstallFolder;  // InstallDir as Comparable gives it, for steps 7 and 9

String WithoutTrailingSlashes(String wide) {
    while (wide.WLen() > 3 && wide.EndsWithW(WSTR("\\"))) wide.RemoveLastW(1);
    return wide;
}

String Comparable(const String& narrow) { return path::ComparableFolderW(path::NarrowToWide(narrow)); }

bool IsInstallFolder(const String& folder) {
    String wide = WithoutTrailingSlashes(path::NarrowToWide(folder));
    if (wide.EqualsIW(gInstallFolder.WStr())) return true;
    // Only a short name, which always holds a '~', spells a folder other than
    // its long name; asking the system for long names lists every parent.
    if (wide.FindCharW('~') < 0) return false;
    return Comparable(folder).EqualsIW(gInstallFolder.WStr());
}

bool IsInsideInstallFolder(const String& path) {
    const String& folder = gInstallFolder;
    String own = path::NarrowToWide(path);
    if (folder.IsEmpty() || own.WLen() <= folder.WLen() + 1 || own.AtW(folder.WLen()) != '\\') return false;
    return own.SubstrW(0, folder.WLen()).EqualsIW(folder.WStr());
}

// Installations that record what they created list every folder they made;
// for older ones the parents of a listed folder are tried too.
bool CreatedFoldersListed() { return UninstallDataRecords().createdRecorded; }

// Removes folder when empty, then its parents, at most levels folders in
// all; stops at the first that stays, at the installation folder when
// stopAtInstallDir, at a special folder or one holding one, or when there is
// no parent.
void RemoveEmptyChain(String folder, int levels, bool stopAtInstallDir) {
    for (int i = 0; i < levels; ++i) {
        if (stopAtInstallDir && IsInstallFolder(folder)) return;
        // A user's empty desktop or start menu is theirs, not the product's.
        if (!IsInsideInstallFolder(folder) && IsShortcutBaseFolder(folder)) return;
        if (IsKeptFolderOrAbove(folder)) return;
        if (!RemoveFolderIfEmpty(folder)) return;
        while (folder.EndsWith("\\")) folder.RemoveLast(1);
        String parent;
        if (!path::Parent(folder, parent)) return;
        folder = parent;
    }
}

// A rewritten Uninstall.DAT keeps only the files that could not be deleted,
// not the folders that held them; so that a second run leaves no empty
// folders behind, the folder of every file deleted inside the installation
// folder is tried as well (only while empty, never past the installation
// folder).
void NoteFolderOfDeletedFile(const String& file) {
    if (CreatedFoldersListed() || !IsInsideInstallFolder(file)) return;
    String folder = path::Folder(file), key = folder;
    key.ToUpperAscii();
    if (!gNotedFolders.Set(key, true)) return;
    gNotedFolders.Rehash(0);
    gFolders.Add(folder);
}

void DeleteFileEntry(const String& file) {
    UninstallStatusPath(file);
    // Deleting first and asking only after a failure spares an open and a
    // close per file: nearly every file is there and deletable.
    if (file::Delete(file)) {
        String key = file;
        key.ToLowerAscii();
        gDeletedFiles.Add(key);
        NoteFolderOfDeletedFile(file);
        return;
    }
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || !file::Exists(file)) return;  // gone already
    String prefix = Settings().strings.GetAnsi(kFileDeletionPrefixString, 0);
    FailureSummary().AppendFormat("%s %s\r\n", prefix.CStr(), file.CStr());
    RecordInstalledPath(file, RemovalKind::kFile);
}

void DeleteRegistryValueEntry(const String& fullPath) {
    String wide = path::NarrowToWide(fullPath);
    RegistryKey::DeleteValuePath((const wchar_t*)wide.WStr());
}

String StartMenuFolder() {
    const InstallSession& s = Session();
    if (s.startMenuFolderW.IsEmpty()) return String();
    SpecialFolder base = Settings().shortcutMode == 1 ? SpecialFolder::CommonPrograms : SpecialFolder::Programs;
    return path::WideToNarrow(path::JoinW(FolderPath(base), s.startMenuFolderW));
}

// A [Registry] line: the key in its rooted short form, a backslash, the
// value name (UTF-8, a leading "|" dropped).
void DeleteRegistryLine(const String& line) {
    int slash = line.FindLastChar('\\');
    if (slash < 0) return;
    String keyPath = line.Substr(0, slash), name = line.Substr(slash + 1), keyW, nameW;
    name.RemoveLeadingChar('|');
    name.ToWide(nameW, 65001);
    keyPath.ToWide(keyW);
    RegistryKey key;
    if (key.OpenPath((const wchar_t*)keyW.WStr(), kRegOpenOnly)) key.DeleteValue((const wchar_t*)nameW.WStr());
}

}  // namespace

bool RemoveFolderIfEmpty(const String& folder) {
    if (folder.IsEmpty()) return false;
    return dir::Remove(folder);
}

void DeleteInstallLogStep() {
    if (!Settings().HasFlag(pkg::kFlagKeepInstallLog)) file::Delete(InstallLogPath());
}

void RemoveFilesAndValuesStep() {
    // From here on the removal list holds what could not be removed.
    ResetRemovalList(kRemovalFolderBuckets);
    gDeletedFiles.Clear();
    gFolders.Clear();
    gNotedFolders.Clear();
    gInstallFolder = Comparable(Session().InstallDirA);
    const Vector<String>& entries = UninstallDataRecords().removals;
    int n = entries.Count();
    for (int i = 0; i < n; ++i) {
        const String& entry = entries[i];
        if (entry.IsEmpty()) continue;
        if (entry.At(0) == '~') {
            gFolders.Add(entry.Substr(1));
        } else if (entry.At(0) == '!') {
            DeleteRegistryValueEntry(entry.Substr(1));
        } else {
            DeleteFileEntry(entry);
            UninstallProgress(11 + 81 * i / n);
        }
    }
}

void CleanPendingAndConditionalStep() {
    CleanPendingOperations(gDeletedFiles, false);
    RunConditionalDeletions(DeletionMode::kUninstall);
}

void RemoveFoldersStep() {
    gInstallFolder = Comparable(Session().InstallDirA);
    // Longest first, so that a sub-folder goes before its parent.
    gFolders.Sort([](const String* a, const String* b) { return b->Len() - a->Len(); });
    bool listed = CreatedFoldersListed();
    for (int i = 0; i < gFolders.Count(); ++i) {
        UninstallStatusPath(gFolders[i]);
        RemoveEmptyChain(gFolders[i], listed ? 1 : kMaxFolderLevels, true);
        // Listed again, so that a later run still knows the folder is ours.
        if (listed && dir::Exists(gFolders[i])) RecordInstalledPath(gFolders[i], RemovalKind::kFolder);
    }
}

void RewriteUninstallDataStep() {
    WriteUninstallData();
    ResetRemovalList(kRemovalFolderBuckets);
}

// The start-menu folders the installation made are listed and have had their
// turn with the other folders; for older files the chain is tried here.
void RemoveStartMenuFolderStep() {
    if (CreatedFoldersListed()) return;
    String folder = StartMenuFolder();
    if (!folder.IsEmpty()) RemoveEmptyChain(folder, kMaxStartMenuLevels, false);
}

void RemoveRegistryValuesStep() {
    const Vector<String>& lines = UninstallDataRecords().registry;
    for (int i = 0; i < lines.Count(); ++i) DeleteRegistryLine(lines[i]);
}

// A listed shared folder has had its turn with the other folders.
void RemoveSharedFolderStep() {
    const String& shared = Session().SharedDirA;
    if (!CreatedFoldersListed() && !IsKeptFolderOrAbove(shared)) RemoveFolderIfEmpty(shared);
}

bool RunUninstallBatch(RegistryKey& key, const char* name, bool hidden) {
    String batch = key.ReadString(name);
    if (batch.IsEmpty()) return true;
    if (!RunBatch(batch, hidden, nullptr)) {
        // Kept, so that the next run can start it; never deleted unrun.
        FailureSummary().AppendFormat("Failed to run the uninstall batch %s; it runs with the next uninstallation.\r\n",
                                      name);
        return false;
    }
    key.DeleteValue(name);
    return true;
}

void FinalStepsOnSuccess(RegistryKey& key) {
    if (RunFailed()) return;
    if (Settings().HasFlag(pkg::kFlagAddToSearchPath)) AddToSearchPath(true);
    // Before Uninstall.DAT goes: a batch that cannot start leaves the product
    // registered with what its uninstaller needs to run it again.
    if (!RunUninstallBatch(key, "UninstallBatch2", Settings().HasFlag(pkg::kFlagAfterRemovalBatchHidden))) return;
    file::Delete(UninstallDataPath());
    key.CloseAll();
    String name;
    Session().uninstallName.ToWide(name);
    RegistryKey list;
    // An empty name would be the list of installed programs itself.
    if (!name.IsEmpty() && list.Open(HKEY_LOCAL_MACHINE, kUninstallKeyRoot, kRegOpenOnly)) list.DeleteKey((const wchar_t*)name.WStr());
}

void RunRemovalSteps(RegistryKey& key) {
    UninstallStatus(kAssociationStatusString);
    UninstallProgress(1);
    if (RemoveAssociations()) PaceStep(600);  // 1
    UninstallStatus(68);
    UninstallProgress(5);
    RemoveProductFontsStep(key);         // 2
    DeleteInstallLogStep();              // 3
    RemoveSharedFilesStep(key);          // 4
    RemoveMsiPackagesStep();             // 5
    UnpinTaskbarEntries(UninstallDataRecords().removals);  // 6
    UninstallProgress(10);
    RemoveFilesAndValuesStep();          // 7
    UninstallProgress(92);
    CleanPendingAndConditionalStep();    // 8
    UninstallProgress(93);
    RemoveFoldersStep();                 // 9
    RewriteUninstallDataStep();          // 10
    RemoveStartMenuFolderStep();         // 11
    PaceStep(600);
    UninstallStatus(kRegistryStatusString);
    UninstallProgress(95);
    RemoveRegistryValuesStep();          // 12
    RemoveProductRegistryKeys(key);      // 13
    RemoveRegistryEntries();             // 14
    UninstallProgress(96);
    RemoveFirewallExceptionsStep();      // 15
    UninstallProgress(97);
    RemoveDriverPackagesStep();          // 16
    RemoveInstallFolderTree();           // 17
    UninstallProgress(98);
    RemoveSharedFolderStep();            // 18
    FinalStepsOnSuccess(key);            // 19
}
