#include "shell/created_keys.h"

#include "records/uninstall_data.h"

namespace {

const wchar_t kUserRoot[] = L"\\HKU\\";
constexpr int kMaxCreatedLevels = 20;

String Utf8(const String& wide) {
    String narrow;
    wide.ToNarrow(narrow, 65001);
    return narrow;
}

// The first leading part of subW that base lacks ("A", then "A\B", ...);
// empty when the whole path is there.
String FirstMissingPart(RegistryKey& base, const String& subW, unsigned view) {
    for (int pos = 0; pos < subW.WLen();) {
        int slash = subW.FindCharW('\\', pos);
        String part = slash < 0 ? subW : subW.SubstrW(0, slash);
        if (base.OpenSub(part.WStr(), kRegOpenOnly | view, kRegAccessRead) == kRegOpenFailed) return part;
        base.Close();
        if (slash < 0) break;
        pos = slash + 1;
    }
    return String();
}

void NoteCreated(const String& rootedW) {
    String line = Utf8(rootedW);
    Vector<String>& created = UninstallDataRecords().createdKeys;
    for (int i = 0; i < created.Count(); ++i)
        if (created[i].EqualsI(line.CStr())) return;
    created.Add(line);
}

// "\HKLM\" of "\HKLM\Software\X"; empty for a path without a rooted form.
String RootOf(const String& fullPathW) {
    if (!fullPathW.StartsWithW(L"\\")) return String();
    int slash = fullPathW.FindCharW('\\', 1);
    return slash < 0 ? String() : fullPathW.SubstrW(0, slash + 1);
}

bool IsSameOrBelow(const String& keyW, const String& createdW) {
    if (keyW.WLen() < createdW.WLen() || !keyW.SubstrW(0, createdW.WLen()).EqualsIW(createdW.WStr())) return false;
    return keyW.WLen() == createdW.WLen() || keyW.AtW(createdW.WLen()) == '\\';
}

// The rooted path of the topmost key of fullPathW that is missing; empty
// when it is all there (or has no rooted form).
String MissingKey(const String& fullPathW, unsigned view) {
    String root = RootOf(fullPathW), missing;
    RegistryKey base;
    if (!root.IsEmpty() && base.OpenPath(root.WStr(), kRegOpenOnly | view, kRegAccessRead))
        missing = FirstMissingPart(base, fullPathW.SubstrW(root.WLen()), view);
    if (missing.IsEmpty()) return missing;
    root.AppendW(missing.WStr());
    return root;
}

struct UserCreateJob {
    const String& sub;
    unsigned view;
    bool create;
};

bool NoteInUserHive(RegistryKey& hive, const String& sid, void* context) {
    UserCreateJob& j = *static_cast<UserCreateJob*>(context);
    String missing = FirstMissingPart(hive, j.sub, j.view);
    if (j.create) {
        if (hive.OpenSub(j.sub.WStr(), j.view, kRegAccessAllUsers) == kRegOpenFailed) return false;
        hive.Close();
    }
    if (!missing.IsEmpty()) NoteCreated(UserHivePath(sid, missing));
    return true;
}

}  // namespace

int OpenPathNotingCreated(RegistryKey& key, const String& fullPathW, unsigned options, REGSAM access) {
    String missing = MissingKey(fullPathW, options & (kReg32 | kReg64));
    int opened = key.OpenPath(fullPathW.WStr(), options, access);
    if (opened != kRegOpenFailed && !missing.IsEmpty()) NoteCreated(missing);
    return opened;
}

void CreateKeyForAllUsersNotingCreated(const String& subKeyW, unsigned view) {
    UserCreateJob job = {subKeyW, view, true};
    RegistryKey::ForEachUserHiveBySid(NoteInUserHive, &job);
}

void NoteMissingKey(const String& fullPathW, unsigned view) {
    String missing = MissingKey(fullPathW, view);
    if (!missing.IsEmpty()) NoteCreated(missing);
}

void NoteMissingKeyForAllUsers(const String& subKeyW, unsigned view) {
    UserCreateJob job = {subKeyW, view, false};
    RegistryKey::ForEachUserHiveBySid(NoteInUserHive, &job);
}

bool InstallationCreatedKey(const String& fullPathW) {
    const UninstallDataContent& records = UninstallDataRecords();
    if (!records.createdRecorded) return true;
    for (int i = 0; i < records.createdKeys.Count(); ++i) {
        String created;
        records.createdKeys[i].ToWide(created, 65001);
        if (IsSameOrBelow(fullPathW, created)) return true;
    }
    return false;
}

String UserHivePath(const String& sid, const String& subKeyW) {
    String path(kUserRoot);
    path.AppendW(sid.WStr());
    path.AppendW(L"\\");
    path.AppendW(subKeyW.WStr());
    return path;
}

namespace {

struct UserKeyJob {
    const String& sub;
    const String* name;
    unsigned view;
    int levels;
};

enum class Parents { kCreated, kEmpty };

// Deletes sub, whole or only when empty, and then its empty parents: only
// those the installation created, or (a product key's vendor keys, which
// the vendor's products share) any that is left empty. A top-level key
// ("Software") is never a parent that goes. base is a root or a user's hive.
void DeleteCreatedChain(RegistryKey& base, const String& rootedBase, String sub, unsigned view, int levels,
                        bool whole, Parents parents = Parents::kCreated) {
    for (int i = 0; i < levels; ++i) {
        String rooted = rootedBase;
        rooted.AppendW(sub.WStr());
        bool mayGo = (i > 0 && parents == Parents::kEmpty) || InstallationCreatedKey(rooted);
        if (!mayGo) return;
        if (base.DeleteKey(sub.WStr(), (whole && i == 0 ? 0 : kRegOnlyIfEmpty) | view) != kRegDeleted) return;
        int slash = sub.FindLastCharW('\\');
        if (slash <= 0) return;
        sub.SetLenW(slash);
        if (sub.FindCharW('\\') < 0) return;
    }
}

// How far up emptied keys go: only a file that says what was created lets
// removal go past the record's own key.
int EmptiedKeyLevels() { return UninstallDataRecords().createdRecorded ? kMaxCreatedLevels : 1; }

}  // namespace

void DeleteCreatedKeyIfEmpty(const String& fullPathW, unsigned view) {
    if (!UninstallDataRecords().createdRecorded) {
        RegistryKey::DeleteKeyPath(fullPathW.WStr(), kRegOnlyIfEmpty | view);
        return;
    }
    String root = RootOf(fullPathW);
    RegistryKey base;
    if (root.IsEmpty() || !base.OpenPath(root.WStr(), kRegOpenOnly | view, kRegAccessChange)) return;
    DeleteCreatedChain(base, root, fullPathW.SubstrW(root.WLen()), view, EmptiedKeyLevels(), false);
}

void DeleteCreatedKeyIfEmptyForAllUsers(const String& subKeyW, unsigned view) {
    UserKeyJob job = {subKeyW, nullptr, view, 1};
    RegistryKey::ForEachUserHiveBySid(
        [](RegistryKey& hive, const String& sid, void* context) {
            UserKeyJob& j = *static_cast<UserKeyJob*>(context);
            DeleteCreatedChain(hive, UserHivePath(sid, String()), j.sub, j.view, EmptiedKeyLevels(), false);
            return true;
        },
        &job);
}

void DeleteValueForAllUsersKeepingTheirKeys(const String& subKeyW, const String& nameW, unsigned view) {
    UserKeyJob job = {subKeyW, &nameW, view, 1};
    RegistryKey::ForEachUserHiveBySid(
        [](RegistryKey& hive, const String& sid, void* context) {
            UserKeyJob& j = *static_cast<UserKeyJob*>(context);
            if (hive.OpenSub(j.sub.WStr(), kRegOpenOnly | j.view, kRegAccessChange) == kRegOpenFailed) return true;
            hive.DeleteValue(j.name->WStr(), j.view);
            hive.Close();
            DeleteCreatedChain(hive, UserHivePath(sid, String()), j.sub, j.view, EmptiedKeyLevels(), false);
            return true;
        },
        &job);
}

void DeleteCreatedProductKey(const String& subKeyW, unsigned view, int levels) {
    RegistryKey machine;
    if (machine.Open(HKEY_LOCAL_MACHINE, L"", kRegOpenOnly | view, kRegAccessChange))
        DeleteCreatedChain(machine, String(L"\\HKLM\\"), subKeyW, view, levels, true, Parents::kEmpty);
    UserKeyJob job = {subKeyW, nullptr, view, levels};
    RegistryKey::ForEachUserHiveBySid(
        [](RegistryKey& hive, const String& sid, void* context) {
            UserKeyJob& j = *static_cast<UserKeyJob*>(context);
            DeleteCreatedChain(hive, UserHivePath(sid, String()), j.sub, j.view, j.levels, true, Parents::kEmpty);
            return true;
        },
        &job);
}
