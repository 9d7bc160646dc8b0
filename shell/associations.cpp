#include "shell/associations.h"

#include <shlobj.h>

#include "base/crash_guard.h"
#include "base/file.h"
#include "base/path.h"
#include "base/registry.h"
#include "package/session_folder_variables.h"
#include "package/session_values.h"
#include "records/install_log.h"
#include "records/uninstall_data.h"
#include "records/uninstall_data_text.h"

namespace {

// The default-verb kind also makes its verb the default of the shell key; the open-with kind
// leaves the extension's own default alone.
constexpr uint32_t kKindDefaultVerb = 1;
constexpr uint32_t kKindOpenWith = 2;

String Wide(const String& ansi) {
    String wide;
    ansi.ToWide(wide);
    return wide;
}

String BackupNameW() { return Wide(AssociationBackupName()); }

// The letters: e extension key, o OpenWithProgids, p the value in it, c class key, i DefaultIcon,
// s shell, d default verb, v verb key, m command. They are stored in Uninstall.DAT, so a changed
// meaning would misread the files of existing installations.
bool Created(const AssociationRecord& r, char letter) { return r.created.FindChar(letter) >= 0; }

// Keeps a different, non-empty current default in the backup value, then
// writes the new one.
bool SaveAndSet(RegistryKey& key, const String& valueW) {
    String current = key.ReadString(L"");
    // When the current default already equals the new one, as on a reinstallation, the backup is
    // left alone. Otherwise the product's own value would replace the one saved the first time.
    if (!current.IsEmpty() && !current.EqualsIW(valueW.WStr())) key.WriteString(BackupNameW().WStr(), current.WStr());
    return key.WriteString(L"", valueW.WStr());
}

// Opens (creating) sub below the current key; notes letter when it is new.
bool OpenNoting(RegistryKey& key, const wchar_t* sub, char letter, String& created) {
    // On success the key stands on sub until the caller closes it; opening another key then goes
    // one level deeper.
    int opened = key.OpenSub(sub, 0, kRegAccessWritePath);
    if (opened == kRegCreated) created.AppendChar(letter);
    return opened != kRegOpenFailed;
}

// The entry is held by reference, so an Entry must not outlive the list it came from. adopt means
// that the class already registered for the extension is to be used; commandWritten stays false
// unless SetClass gets to its end and the last write succeeds.
struct Entry {
    Entry(const pkg::FileAssociation& entry) : a(entry), extension(entry.extension), progId(entry.className) {}
    const pkg::FileAssociation& a;
    String extension, progId, created;
    bool adopt = false, classSet = false, commandWritten = false;
};

// The extension's side; false when the entry ends here.
bool SetExtension(Entry& e) {
    RegistryKey key;
    // Without a class name, the extension's key is opened only if it exists, since there would be
    // nothing to put into a new one.
    int opened = key.Open(HKEY_CLASSES_ROOT, Wide(e.extension).WStr(), e.progId.IsEmpty() ? kRegOpenOnly : 0,
                          kRegAccessWritePath);
    if (opened == kRegOpenFailed) {
        // With a class of its own, the entry can go on and set up that class. An adopting entry
        // can't, because the class name would have come from this key.
        if (!e.adopt) return true;
        FailureSummary().AppendFormat("Association failed/key inaccessible:  \"%s\".\r\n\r\n", e.extension.CStr());
        return false;
    }
    if (opened == kRegCreated) e.created.AppendChar('e');
    if (e.a.kind != kKindOpenWith) {
        if (e.adopt) {
            String current;
            key.ReadString(L"").ToNarrow(current);
            // "!My.Doc" adopts the registered class when there is one, say "Other.Doc". With no
            // class registered it falls back to "My.Doc" as its own class and clears adopt, so
            // that the default is written below.
            bool named = e.progId.StartsWith("!");
            if (current.IsEmpty() && !named) {
                FailureSummary().AppendFormat("Association failed/no label:  \"%s\".\r\n\r\n", e.extension.CStr());
                return false;
            }
            if (current.IsEmpty()) {
                e.progId = e.progId.Substr(1);
                e.adopt = false;
            } else {
                e.progId = current;
                e.classSet = true;
            }
        }
        if (!e.adopt) e.classSet = SaveAndSet(key, Wide(e.progId));
    }
    // The open-with kind skips the block above, so its class name can still carry the mark here.
    if (e.progId.StartsWith("!")) e.progId = e.progId.Substr(1);
    if (!e.progId.IsEmpty() && (e.a.kind == kKindOpenWith || e.a.verb.EqualsI("open"))) {
        if (OpenNoting(key, L"OpenWithProgids", 'o', e.created)) {
            String name = Wide(e.progId);
            // The letter is noted only when the value was added here, so removal leaves an entry
            // that was there before.
            if (!key.ValueExists(name.WStr()) && key.WriteString(name.WStr(), L"")) e.created.AppendChar('p');
            key.Close();
        }
    }
    return true;
}

// Folder variables are expanded in UTF-16, so that an installation folder
// outside ASCII arrives whole.
String Expanded(String wide) {
    SessionFolderVariables().ExpandW(wide);
    return wide;
}

String IconPath(const String& icon) {
    // Expanded before the test for an absolute path, because a variable may supply the drive and
    // folder. A plain "app.ico" ends up in the installation folder.
    String path = Expanded(path::NarrowToWide(icon));
    if (!path::IsAbsoluteW(path)) path = path::JoinW(InstallDirW(), path);
    return path;
}

void SetClass(Entry& e) {
    RegistryKey key;
    int opened = key.Open(HKEY_CLASSES_ROOT, Wide(e.progId).WStr(), 0, kRegAccessWritePath);
    // An early return here or below leaves commandWritten false, which InstallAssociation reports
    // as a failure.
    if (opened == kRegOpenFailed) return;
    if (opened == kRegCreated) e.created.AppendChar('c');
    // An adopted class keeps its own description.
    if (!e.adopt && !e.a.description.IsEmpty()) SaveAndSet(key, Wide(e.a.description));
    if (!e.a.icon.IsEmpty() && OpenNoting(key, L"DefaultIcon", 'i', e.created)) {
        SaveAndSet(key, IconPath(e.a.icon));
        // Steps back to the class key, since shell belongs beside DefaultIcon and not inside it.
        key.Close();
    }
    if (!OpenNoting(key, L"shell", 's', e.created)) return;
    String verb = Wide(e.a.verb);
    if (e.a.kind == kKindDefaultVerb && SaveAndSet(key, verb)) e.created.AppendChar('d');
    if (!OpenNoting(key, verb.WStr(), 'v', e.created)) return;
    // Kept like the other defaults, so that an adopted verb gets its own
    // menu text back.
    SaveAndSet(key, Wide(e.a.verbLabel));
    if (!OpenNoting(key, L"command", 'm', e.created)) return;
    e.commandWritten = SaveAndSet(key, Expanded(Wide(e.a.command)));
}

// The [Associations] of an earlier installation into the same folder, which
// this run's Uninstall.DAT replaces: a reinstallation finds the keys the
// first one created already there, and must not forget that they are ours.
Vector<AssociationRecord> EarlierRecords() {
    UninstallDataContent earlier;
    File file;
    String bytes;
    if (file.Open(UninstallDataPath(), kOpenExisting | kOpenNoWrite | kOpenShareRead) == 0 && file.ReadAll(bytes))
        ParseUninstallData(bytes, earlier);
    // The cast moves the list out of the local content instead of copying it. With no readable
    // earlier file the list is empty.
    return static_cast<Vector<AssociationRecord>&&>(earlier.associations);
}

void MergeEarlier(AssociationRecord& record, const Vector<AssociationRecord>& earlier) {
    for (int i = 0; i < earlier.Count(); ++i) {
        const AssociationRecord& e = earlier[i];
        if (!e.extension.EqualsI(record.extension.CStr()) || !e.progId.EqualsI(record.progId.CStr()) ||
            !e.verb.EqualsI(record.verb.CStr()))
            continue;
        // An older line does not say; neither can this one then.
        if (!e.createdKnown) record.createdKnown = false;
        // Adds the letters not yet present. If the first installation noted "ecsvm" and this one
        // found every key in place, the record still ends with "ecsvm".
        for (int k = 0; k < e.created.Len(); ++k)
            if (!Created(record, e.created.At(k))) record.created.AppendChar(e.created.At(k));
    }
}

void InstallAssociation(const pkg::FileAssociation& a, const Vector<AssociationRecord>& earlier) {
    if (a.extension.IsEmpty()) return;
    const pkg::PackageSettings& s = Settings();
    if (!a.language.IsEmpty() && !a.language.EqualsIW(s.strings.LanguageName(s.languageIndex).WStr())) return;
    Entry e(a);
    if (!e.extension.StartsWith(".")) e.extension.Prepend(".");
    e.adopt = e.progId.IsEmpty() || e.progId.StartsWith("!");
    if (!SetExtension(e)) return;
    // "Open with" of an empty class names no class: nothing to write, and an
    // empty name would be HKEY_CLASSES_ROOT itself.
    if (e.progId.IsEmpty()) {
        FailureSummary().AppendFormat("Failed to associate file type:  \"%s\".\r\n\r\n", e.extension.CStr());
        return;
    }
    SetClass(e);
    // Recorded even when the command could not be written, so that keys created up to that point
    // can still be removed.
    AssociationRecord& record = UninstallDataRecords().associations.AddNew();
    // The extension with its dot: the uninstaller opens the key by this name.
    record.extension = e.extension;
    // The resolved class, without the mark and possibly adopted, because removal opens the key by
    // this name.
    record.progId = e.progId;
    record.verb = a.verb;
    record.icon = a.icon;
    record.createdKnown = true;
    record.created = e.created;
    MergeEarlier(record, earlier);
    if (!e.commandWritten)
        FailureSummary().AppendFormat("Failed to associate file type:  \"%s\".\r\n\r\n", e.extension.CStr());
    else if (e.classSet)
        AppendLogFormat("Associated %s with %s\r\n", e.extension.CStr(), a.command.CStr());
}

// ---- removal ----

// The backup back into the default value; false when there was none.
bool RestoreDefault(RegistryKey& key) {
    String name = BackupNameW();
    String backup = key.ReadString(name.WStr());
    if (backup.IsEmpty()) return false;
    key.WriteString(L"", backup.WStr());
    key.DeleteValue(name.WStr());
    return true;
}

void RestoreOrDeleteDefault(RegistryKey& key) {
    if (!RestoreDefault(key)) key.DeleteValue(L"");
}

// Lines of older installations do not say what was created; for them the
// keys go as they always did, when nothing else is left in them.
bool MayDelete(const AssociationRecord& r, char letter) { return !r.createdKnown || Created(r, letter); }

// The extension now names another product's class, which was set after
// ours and kept ours as its backup: that backup gets the value ours replaced,
// so that the other product's removal puts back what was there first.
void HandOverBackup(RegistryKey& key, const AssociationRecord& r) {
    String own = BackupNameW(), progId = Wide(r.progId);
    String earlier = key.ReadString(own.WStr());
    if (earlier.IsEmpty()) return;
    Vector<String> names;
    key.EnumValueNames(&names);
    for (int i = 0; i < names.Count(); ++i) {
        const String& name = names[i];
        if (name.EqualsIW(own.WStr()) || !name.EndsWithIW(L" Backup")) continue;
        if (key.ReadString(name.WStr()).EqualsIW(progId.WStr())) key.WriteString(name.WStr(), earlier.WStr());
    }
    key.DeleteValue(own.WStr());
}

// Restores the extension's side; *stillOurs tells whether the extension
// still names our class (or none), without which it is left as it is.
bool RestoreExtension(const AssociationRecord& r, bool* stillOurs) {
    RegistryKey key;
    *stillOurs = false;
    if (!key.Open(HKEY_CLASSES_ROOT, Wide(r.extension).WStr(), kRegOpenOnly, kRegAccessChange)) return false;
    String current = key.ReadString(L"");
    *stillOurs = current.IsEmpty() || current.EqualsIW(Wide(r.progId).WStr());
    bool restored = false;
    if (*stillOurs) {
        restored = RestoreDefault(key);
        // An extension that was there without a class got ours: it goes with
        // our class, or the extension would name a class that is gone.
        if (!restored && !current.IsEmpty() && r.createdKnown && Created(r, 'c')) key.DeleteValue(L"");
    } else {
        HandOverBackup(key, r);
    }
    bool ownValue = r.createdKnown ? Created(r, 'p') : r.verb.EqualsI("open");
    if (ownValue && key.OpenSub(L"OpenWithProgids", kRegOpenOnly, kRegAccessChange)) {
        key.DeleteValue(Wide(r.progId).WStr());
        key.Close();
        if (MayDelete(r, 'o')) key.DeleteKey(L"OpenWithProgids", kRegOnlyIfEmpty);
    }
    return restored;
}

void RestoreShell(RegistryKey& key, const AssociationRecord& r) {
    if (!key.OpenSub(L"shell", kRegOpenOnly, kRegAccessChange)) return;
    if (!r.createdKnown || Created(r, 'd')) RestoreOrDeleteDefault(key);
    String verb = Wide(r.verb);
    bool commandRestored = false;
    if (key.OpenSub(verb.WStr(), kRegOpenOnly, kRegAccessChange)) {
        RestoreOrDeleteDefault(key);
        if (key.OpenSub(L"command", kRegOpenOnly, kRegAccessChange)) {
            commandRestored = RestoreDefault(key);
            if (!commandRestored) key.DeleteValue(L"");
            key.Close();
        }
        // The verb was there before but its command was not, so only the command goes. When the
        // verb is the product's own too, it is deleted as a whole below.
        if (r.createdKnown && !Created(r, 'v') && Created(r, 'm')) key.DeleteKey(L"command");
        key.Close();
    }
    // For a line without letters, a restored command shows that the verb belonged to another
    // program, so it stays.
    bool dropVerb = r.createdKnown ? Created(r, 'v') : !commandRestored;
    if (dropVerb) key.DeleteKey(verb.WStr());
    // Back to the class key, from which shell can be deleted by name if it is empty.
    key.Close();
    if (MayDelete(r, 's')) key.DeleteKey(L"shell", kRegOnlyIfEmpty);
}

void RemoveAssociation(const AssociationRecord& r) {
    bool stillOurs = false;
    bool restoredExtension = RestoreExtension(r, &stillOurs);
    String progId = Wide(r.progId);
    RegistryKey key;
    if (!key.Open(HKEY_CLASSES_ROOT, progId.WStr(), kRegOpenOnly, kRegAccessChange)) return;
    RestoreDefault(key);
    if (!r.icon.IsEmpty()) {
        if (key.OpenSub(L"DefaultIcon", kRegOpenOnly, kRegAccessChange)) {
            bool restored = RestoreDefault(key);
            if (!restored) key.DeleteValue(L"");
            key.Close();
            if (!restored && MayDelete(r, 'i')) key.DeleteKey(L"DefaultIcon", kRegOnlyIfEmpty);
        }
    }
    RestoreShell(key, r);
    bool classGone = false;
    if (MayDelete(r, 'c') && key.SubKeyCount() == 0) {
        key.Close();
        RegistryKey root;
        if (root.Open(HKEY_CLASSES_ROOT, L"", kRegOpenOnly, kRegAccessChange))
            classGone = root.DeleteKey(progId.WStr()) == kRegDeleted;
    }
    // An extension that another product has taken over since stays its.
    bool dropExtension = stillOurs && (r.createdKnown ? Created(r, 'e') : classGone && !restoredExtension);
    RegistryKey root;
    if (dropExtension && root.Open(HKEY_CLASSES_ROOT, L"", kRegOpenOnly, kRegAccessChange))
        root.DeleteKey(Wide(r.extension).WStr());
}

}  // namespace

String AssociationBackupName() {
    // Installation and removal must arrive at the same name, or the backups are not found. A
    // product "A\B" gives "AB Backup".
    String name = ProductNameA();
    name.Append(" Backup");
    name.RemoveChars("\\\r\n\t");
    return name;
}

void InstallAssociations() {
    const Vector<pkg::FileAssociation>& list = Settings().associations;
    if (list.IsEmpty()) return;
    Vector<AssociationRecord> earlier = EarlierRecords();
    // A crash ends the loop, but associations recorded before it stay in the records and the shell
    // is still notified.
    bool finished = CrashGuarded([&] {
        for (int i = 0; i < list.Count(); ++i) InstallAssociation(list[i], earlier);
    });
    if (!finished) FailureSummary().Append("Crashed while installing associations.\r\n");
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

bool RemoveAssociations() {
    const Vector<AssociationRecord>& records = UninstallDataRecords().associations;
    // The result tells whether there were records to work on, not whether each removal succeeded.
    if (records.IsEmpty()) return false;
    for (int i = 0; i < records.Count(); ++i)
        if (!records[i].extension.IsEmpty() && !records[i].progId.IsEmpty()) RemoveAssociation(records[i]);
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return true;
}
