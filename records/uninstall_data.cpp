#include "records/uninstall_data.h"

#include "base/file.h"
#include "base/file_ops.h"
#include "base/path.h"
#include "records/removal_list.h"
#include "records/uninstall_data_merge.h"
#include "package/session.h"
#include "records/install_log.h"

namespace {

constexpr int kMaxStringId = 1000;

pkg::PackageSettings& SessionSettings() { return Session().installer.settings; }

// The strings as the installation shows them: the current language with its
// placeholders replaced.
void FillStringsFromPackage(UninstallDataContent& content) {
    const pkg::PackageSettings& s = SessionSettings();
    for (int i = 0; pkg::kUninstallerStrings[i] >= 0; ++i) {
        UninstallString& entry = content.strings.AddNew();
        entry.id = pkg::kUninstallerStrings[i];
        entry.text = s.strings.Get(entry.id, s.languageIndex);
    }
    content.headerTextW = s.caption;
}

// Uninstall mode: the strings as read (the string table holds them as
// language 0; texts for ids outside the fixed list were never written).
void FillStringsFromTable(UninstallDataContent& content) {
    const pkg::PackageSettings& s = SessionSettings();
    for (int i = 0; pkg::kUninstallerStrings[i] >= 0; ++i) {
        UninstallString& entry = content.strings.AddNew();
        entry.id = pkg::kUninstallerStrings[i];
        entry.text = s.strings.Raw(entry.id, 0);
    }
    content.headerTextW = s.caption;
}

// Where the earlier installation's uninstall key says its file is (its
// uninstall subfolder may not be this version's); this run's place when only
// a directory value named that installation.
String EarlierUninstallDataPath() {
    const String& earlierW = Session().previousUninstallDataW;
    return earlierW.IsEmpty() ? UninstallDataPath() : path::WideToNarrow(earlierW);
}

}  // namespace

UninstallDataContent& UninstallDataRecords() {
    static UninstallDataContent records;
    return records;
}

UninstallDataContent UninstallDataToWrite() {
    const InstallSession& session = Session();
    const pkg::PackageSettings& s = SessionSettings();
    const UninstallDataContent& records = UninstallDataRecords();
    UninstallDataContent content;
    const Vector<String>& removals = RemovalEntries();
    for (int i = 0; i < removals.Count(); ++i) content.removals.Add(removals[i]);
    if (session.uninstallMode) FillStringsFromTable(content);
    else FillStringsFromPackage(content);
    content.closingRules = s.closingRules;
    // Uninstall mode never writes these sections back: what they undo has
    // been undone (or is not retried) by the time the file is rewritten.
    if (!session.uninstallMode) {
        content.associations = records.associations;
        content.firewall = records.firewall;
        content.inf = records.inf;
        content.registry = records.registry;
    }
    content.msi = records.msi;
    content.registry2Text = s.registry2Text;
    content.deletions = s.deletions;  // the writer keeps those with flag 0x8
    // Kept by a rewrite: a second uninstaller run must know as well as the
    // first what the installation made.
    content.createdRecorded = session.uninstallMode ? records.createdRecorded : true;
    content.createdKeys = records.createdKeys;
    return content;
}

bool WriteUninstallData() {
    UninstallDataContent content = UninstallDataToWrite();
    // Only an earlier installation of this product hands its records on:
    // another product's file in the folder is no list of ours.
    const InstallSession& session = Session();
    UninstallDataContent earlier;
    String earlierPath = EarlierUninstallDataPath();
    if (!session.uninstallMode && session.previousDirExists && LoadUninstallDataFile(earlierPath, earlier) == 0) {
        MergeEarlierInstallation(content, earlier);
        // Left in a folder this version no longer uses, it is the earlier one's to take away.
        if (!path::NarrowToWide(earlierPath).EqualsIW(path::NarrowToWide(UninstallDataPath()).WStr()))
            content.removals.Add(earlierPath);
    }
    String bytes = FormatUninstallData(content);
    // Written beside the old file and renamed over it: a full disk or a kill
    // halfway leaves the old list, which still removes the product, instead
    // of a truncated one that forgets what is left.
    String path = UninstallDataPath();
    String next(path);
    next.Append(".new");
    File file;
    if (file.Open(next, kCreateAlways | kOpenNoRead) != 0) return false;
    bool written = file.WriteAll(bytes);
    written = file.Close() && written;
    if (written && file::Replace(next, path)) return true;
    file::Delete(next, kDeleteMissingOk);
    return false;
}

int LoadUninstallDataFile(const String& path, UninstallDataContent& content) {
    File file;
    int error = file.Open(path, kOpenExisting | kOpenNoWrite | kOpenShareRead);
    if (error != 0) return error;
    String bytes;
    if (!file.ReadAll(bytes)) return kFileReadFailed;
    file.Close();
    ParseUninstallData(bytes, content);
    return 0;
}

int ReadUninstallData(const String& path) {
    UninstallDataContent& records = UninstallDataRecords();
    if (int error = LoadUninstallDataFile(path, records)) return error;
    pkg::PackageSettings& s = SessionSettings();
    int highest = 0;
    for (int i = 0; i < records.strings.Count(); ++i)
        if (records.strings[i].id > highest && records.strings[i].id <= kMaxStringId) highest = records.strings[i].id;
    s.strings.Reset(1, highest + 1);
    for (int i = 0; i < records.strings.Count(); ++i) {
        const UninstallString& entry = records.strings[i];
        if (entry.id >= 1 && entry.id <= kMaxStringId) s.strings.SetText(entry.id, 0, String(entry.text));
    }
    s.languageIndex = 0;
    s.caption = records.headerTextW;
    s.closingRules = records.closingRules;
    s.deletions = records.deletions;
    s.registry2Text = records.registry2Text;
    return 0;
}
