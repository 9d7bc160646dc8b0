#include "system/shared_files.h"

#include <windows.h>

#include "base/crash_guard.h"
#include "base/error_text.h"
#include "base/file_ops.h"
#include "base/path.h"
#include "base/registry.h"
#include "base/text_fields.h"
#include "package/install_run.h"
#include "package/product_flags.h"
#include "package/session.h"
#include "package/session_values.h"
#include "records/install_log.h"
#include "system/component_code.h"
#include "system/quoted_text.h"
#include "ui/message_boxes.h"

namespace {

constexpr wchar_t kSharedDllsKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
constexpr int kSharedRemovalQuestion = 59;
constexpr int kSharedRemovalCaption = 35;

bool OpenSharedDlls(RegistryKey& key) {
    return key.Open(HKEY_LOCAL_MACHINE, kSharedDllsKey, kRegOpenOnly, kRegAccessWritePath) != kRegOpenFailed;
}

// Unused now: the last product that shipped it goes, so its registration
// goes too. A crash in the component's own code is its problem, not ours.
void Unregister(const String& pathW, char marker) {
    bool crashed;
    CrashGuarded([&] {
        if (marker == kSharedComServer) UnregisterComServer(pathW, &crashed);
        if (marker == kSharedTypeLibrary) UnregisterTypeLibrary(pathW);
    });
}

bool MayDelete(const String& path) {
    if (AutomaticMode() || !HasProductFlag(pkg::kFlagAskBeforeSharedRemoval)) return true;
    String text = TextFields(LanguageString(kSharedRemovalQuestion)).FillW(WSTR("%s"), path::NarrowToWide(path)).Text();
    return QuestionYesNo(text, LanguageString(kSharedRemovalCaption));
}

// A server that crashed in regsvr32 may still be held for a moment by the
// system's crash handling of that process: a few short tries, no more.
void DeleteUnusedFile(const String& pathW) {
    constexpr int kTries = 20;
    constexpr DWORD kPauseMs = 100;
    // Only a sharing violation or a denied access is waited out, with at most 20 pauses of 100 ms,
    // about two seconds; another error ends the attempts at once.
    for (int i = 0; i < kTries && !file::DeleteW(pathW); ++i) {
        DWORD error = GetLastError();
        if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) return;
        Sleep(kPauseMs);
    }
}

// One entry taken from the uninstall key's text: counted down, and removed
// when nobody uses it any more.
void ReleaseSharedFile(RegistryKey& counts, const String& entry) {
    char marker = 0;
    String path = SharedEntryPath(entry, &marker);
    String pathW = path::NarrowToWide(path);
    const wchar_t* name = (const wchar_t*)pathW.WStr();
    // A path without a count is left alone entirely: neither unregistered nor deleted.
    if (!counts.ValueExists(name)) return;
    int count = counts.ReadInt(name, 0);
    // A count of 2 becomes 1 and the file stays; 1 becomes 0, is written, and goes on to the
    // removal. A count already at 0 is not written again but also counts as unused.
    if (count > 0) {
        --count;
        counts.WriteInt(name, uint32_t(count));
        if (count > 0) return;
    }
    // A permanent file is still counted down above; only its unregistration and deletion are left
    // out.
    if (marker == kSharedKeep) return;
    // Must come before the deletion, since a COM server's unregistration code is in the file
    // itself.
    Unregister(pathW, marker);
    if (file::ExistsW(pathW) && MayDelete(path)) DeleteUnusedFile(pathW);
}

// The entries of a "SharedFiles" text, markers kept.
Vector<String> SharedEntries(const String& text) {
    Vector<String> entries;
    String rest = text, entry;
    while (TakeQuotedText(rest, entry) && !entry.IsEmpty()) {
        rest.RemoveLeadingChar(';');
        entries.Add(entry);
    }
    return entries;
}

// Paths compare in upper-case UTF-16, markers aside.
String SharedPathKey(const String& path) {
    String key = path::NarrowToWide(path);
    key.ToUpperW();
    return key;
}

int FindSharedPath(const Vector<String>& entries, const String& path) {
    String key = SharedPathKey(path);
    for (int i = 0; i < entries.Count(); ++i) {
        char marker;
        if (SharedPathKey(SharedEntryPath(entries[i], &marker)).Equals(key)) return i;
    }
    return -1;
}

}  // namespace

String SharedEntryPath(const String& entry, char* marker) {
    String path = entry;
    *marker = 0;
    if (path.RemoveTrailingChar(kSharedComServer)) *marker = kSharedComServer;
    else if (path.RemoveTrailingChar(kSharedKeep)) *marker = kSharedKeep;
    else if (path.RemoveTrailingChar(kSharedTypeLibrary)) *marker = kSharedTypeLibrary;
    return path;
}

void IncrementSharedCounts() {
    if (!HasProductFlag(pkg::kFlagUninstaller)) return;
    RegistryKey counts;
    InstallRun& run = CurrentInstallRun();
    if (!OpenSharedDlls(counts)) {
        FailureSummary().Append("Registry error: unable to increment shared file reference counts.\r\n\r\n");
        run.sharedFilesText = Session().previousSharedFilesA;  // what the earlier one counted still is
        return;
    }
    // One installation holds one count per file, however often it is
    // installed: what the earlier installation of this product counted is
    // not counted again (one uninstallation takes one away), and stays listed
    // when this version no longer ships it, so that it is still taken away.
    Vector<String> entries = SharedEntries(Session().previousSharedFilesA);
    for (int i = 0; i < run.sharedFiles.Count(); ++i) {
        char marker;
        String path = SharedEntryPath(run.sharedFiles[i], &marker);
        int listed = FindSharedPath(entries, path);
        if (listed >= 0) {
            entries[listed] = run.sharedFiles[i];  // this version's marker holds
            continue;
        }
        String pathW = path::NarrowToWide(path);
        const wchar_t* name = (const wchar_t*)pathW.WStr();
        if (!counts.WriteInt(name, uint32_t(counts.ReadInt(name, 0) + 1))) {
            AppendLogFormat("Failed to increment reference count of shared file \"%s\" : %s\r\n", path.CStr(),
                            ErrorTextA(GetLastError()).CStr());
        }
        entries.Add(run.sharedFiles[i]);
    }
    String& text = run.sharedFilesText;
    text.Clear();
    for (int i = 0; i < entries.Count(); ++i) {
        if (!text.IsEmpty()) text.AppendChar(';');
        text.AppendList("\"", entries[i].CStr(), "\"", nullptr);
    }
}

void RemoveSharedFilesStep(RegistryKey& uninstallKey) {
    String text = uninstallKey.ReadString("SharedFiles");
    if (text.IsEmpty()) return;
    RegistryKey counts;
    if (!OpenSharedDlls(counts)) {
        FailureSummary().Append("REGISTRY ERROR:  Unable to adjust shared file reference counts.\r\n\r\n");
        return;
    }
    Vector<String> entries = SharedEntries(text);
    for (int i = 0; i < entries.Count(); ++i) ReleaseSharedFile(counts, entries[i]);
    counts.CloseAll();
    uninstallKey.DeleteValue(L"SharedFiles");
}
