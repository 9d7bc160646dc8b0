/*
 * Exercises RegistryKey against the live registry, so each test creates its own keys and deletes
 * them again. A RegistryKey acts as a cursor: Open sets a key, OpenSub steps down and stacks the
 * previous one, Close steps back and CloseAll drops everything. The fixture tests stay below one
 * key of the current user. The later ones also write to the machine's hive, the classes and other
 * users' hives, and need the rights to do so. Where the library's own answer would prove nothing,
 * the tests call the Windows API directly.
 */
#include "base/registry.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/sysinfo.h"
#include "base/process.h"
#include "fatal_probe.h"
#include "scratch_folder_win32.h"

namespace {

// Each test works below its own key of HKEY_CURRENT_USER and removes it.
class RegistryTest : public ::testing::Test {
protected:
    // The process id in the key name keeps test programs running at the same time apart. A key
    // left over from an earlier run is accepted as well as a new one.
    void SetUp() override {
        base_.FormatW(L"Software\\KeelholdTest\\%u", static_cast<unsigned>(GetCurrentProcessId()));
        ASSERT_NE(key_.Open(HKEY_CURRENT_USER, base_.WStr()), kRegOpenFailed);
    }
    void TearDown() override {
        // The test's own handles are closed before its key is deleted through the parent, and the
        // delete takes along whatever subkeys the test left.
        key_.CloseAll();
        RegistryKey parent;
        String own;
        own.FormatW(L"%u", static_cast<unsigned>(GetCurrentProcessId()));
        ASSERT_TRUE(parent.Open(HKEY_CURRENT_USER, L"Software\\KeelholdTest", kRegOpenOnly));
        EXPECT_EQ(parent.DeleteKey(own.WStr()), kRegDeleted);
    }
    // The leading backslash is required by the forms that open or read by path. The write and
    // delete forms accept a path without it.
    String Path(const wchar_t* tail) const {
        String p(L"\\HKCU\\");
        p.Append(base_);
        p.AppendW(tail);
        return p;
    }
    String base_;
    RegistryKey key_;
};

TEST_F(RegistryTest, CursorRestoresParentOnClose) {
    String parentPath = key_.path();
    EXPECT_TRUE(parentPath.StartsWithW(L"HKEY_CURRENT_USER\\Software\\KeelholdTest\\"));
    EXPECT_TRUE(parentPath.EndsWithW(L"\\"));
    EXPECT_EQ(key_.OpenSub(L"Child"), kRegCreated);
    EXPECT_EQ(key_.Depth(), 1);
    String childPath(parentPath);
    childPath.AppendW(L"Child\\");
    EXPECT_TRUE(key_.path().Equals(childPath));
    key_.Close();
    EXPECT_TRUE(key_.path().Equals(parentPath));
    // Finding the key again shows that Close only released the handle.
    EXPECT_EQ(key_.OpenSub(L"Child"), kRegOpenedExisting);
    key_.Close();
    // kRegNoPush replaces the current key instead of stacking it.
    RegistryKey other;
    ASSERT_EQ(other.Open(HKEY_CURRENT_USER, base_.WStr(), kRegOpenOnly), kRegOpenedExisting);
    ASSERT_EQ(other.OpenSub(L"Child", kRegNoPush | kRegOpenOnly), kRegOpenedExisting);
    // Nothing was stacked, so a Close here would not lead back to the parent.
    EXPECT_EQ(other.Depth(), 0);
}

TEST_F(RegistryTest, OpenByPathSyntaxes) {
    RegistryKey key;
    EXPECT_EQ(key.OpenPath(L"\\hklm\\Software", kRegOpenOnly, kRegAccessRead), kRegOpenedExisting);
    EXPECT_TRUE(key.path().EqualsW(L"HKEY_LOCAL_MACHINE\\Software\\"));
    key.CloseAll();
    // Root names match in either case, and a root without a subkey is a valid path.
    EXPECT_EQ(key.OpenPath("\\HKCU", kRegOpenOnly, kRegAccessRead), kRegOpenedExisting);
    EXPECT_TRUE(key.path().EqualsW(L"HKEY_CURRENT_USER\\"));
    key.CloseAll();
    EXPECT_EQ(key.OpenPath(L"HKLM\\Software", kRegOpenOnly, kRegAccessRead), kRegOpenFailed);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_PATHNAME));
    EXPECT_EQ(key.OpenPath(L"\\HKXX\\Software", kRegOpenOnly, kRegAccessRead), kRegOpenFailed);
    // Deleting reports an unknown root with its own result, so it can be told from a key that is
    // merely absent.
    EXPECT_EQ(RegistryKey::DeleteKeyPath(L"HKXX\\Software\\Nothing"), kRegBadRoot);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_PATHNAME));

    // The write and delete forms also take the long and short names.
    String longForm(L"HKEY_CURRENT_USER\\");
    longForm.Append(base_);
    longForm.AppendW(L"\\Paths\\Value");
    // The write creates the missing "Paths" key on the way.
    EXPECT_TRUE(RegistryKey::WritePathString(longForm.WStr(), L"long"));
    String shortForm(L"HKCU\\");
    shortForm.Append(base_);
    shortForm.AppendW(L"\\Paths\\Number");
    EXPECT_TRUE(RegistryKey::WritePathInt(shortForm.WStr(), 42));
    EXPECT_STREQ(
        reinterpret_cast<const wchar_t*>(
            RegistryKey::ReadPathString(Path(L"\\Paths\\Value").WStr()).WStr()),
        L"long");
    EXPECT_EQ(RegistryKey::ReadPathInt(Path(L"\\Paths\\Number").WStr()), 42);
    EXPECT_EQ(RegistryKey::DeleteValuePath(shortForm.WStr()), kRegDeleted);
    EXPECT_EQ(RegistryKey::DeleteValuePath(shortForm.WStr()), kRegNotFound);
    String keyPath(L"\\HKCU\\");
    keyPath.Append(base_);
    keyPath.AppendW(L"\\Paths");
    EXPECT_EQ(RegistryKey::DeleteKeyPath(keyPath.WStr()), kRegDeleted);
    String gone(base_);
    gone.AppendW(L"\\Paths");
    EXPECT_FALSE(RegistryKey::KeyExists(HKEY_CURRENT_USER, gone.WStr(), kRegExistenceTest));
}

TEST_F(RegistryTest, TypedValues) {
    String hundred;
    hundred.FillW(L'x', 100);
    EXPECT_TRUE(key_.WriteString(L"Long", hundred.WStr()));
    String back = key_.ReadString(L"Long");
    EXPECT_EQ(back.WLen(), 100);  // the terminator is gone
    EXPECT_TRUE(back.Equals(hundred));
    // The stored text includes its terminator, which reading normally removes: 100 characters come
    // back as 100, or as 101 when the terminator is asked for.
    EXPECT_EQ(key_.ReadString(L"Long", L"", kRegKeepNul).WLen(), 101);
    EXPECT_EQ(key_.ReadString("Long").Len(), 100);

    EXPECT_TRUE(key_.WriteString("Narrow", "caf\xE9"));
    EXPECT_STREQ(key_.ReadString("Narrow").CStr(), "caf\xE9");
    // The value written as the ANSI byte E9 is stored as wide text, so the wide read finds U+00E9.
    EXPECT_EQ(key_.ReadString(L"Narrow").AtW(3), 0xE9);

    EXPECT_TRUE(key_.WriteString(L"Expand", L"%TEMP%", kRegExpandSz));
    RegistryValue v;
    ASSERT_TRUE(key_.Query(L"Expand", &v));
    EXPECT_EQ(v.type, static_cast<DWORD>(REG_EXPAND_SZ));
    EXPECT_TRUE(key_.WriteString(L"Bin", L"ab", kRegStringAsBinary));
    ASSERT_TRUE(key_.Query(L"Bin", &v));
    EXPECT_EQ(v.type, static_cast<DWORD>(REG_BINARY));
    // Two UTF-16 characters make four bytes, so the binary form stores no terminator.
    EXPECT_EQ(v.data.Len(), 4);

    EXPECT_TRUE(key_.WriteInt(L"Int", 0xFFFFFFFE));
    // The 32 bits are read back as signed, so 0xFFFFFFFE becomes -2.
    EXPECT_EQ(key_.ReadInt(L"Int"), -2);
    EXPECT_EQ(key_.ReadInt(L"Missing", 17), 17);
    EXPECT_STREQ(reinterpret_cast<const wchar_t*>(key_.ReadString(L"Missing", L"dflt").WStr()),
                 L"dflt");
    EXPECT_TRUE(key_.WriteDouble(L"Double", 2.5));
    // A double is stored as readable text and not as its eight bytes.
    EXPECT_STREQ(reinterpret_cast<const wchar_t*>(key_.ReadString(L"Double").WStr()), L"2.5");
    EXPECT_DOUBLE_EQ(key_.ReadDouble(L"Double"), 2.5);

    // A DWORD of 8 bytes is not a DWORD.
    uint64_t eight = 5;
    // The raw API is used to store a value whose type and size disagree. Query must refuse it, and
    // ReadInt must then return the default of -1 and not the 5 in the first four bytes.
    ASSERT_EQ(RegSetValueExW(key_.handle(), L"Wide", 0, REG_DWORD,
                             reinterpret_cast<const BYTE*>(&eight), 8),
              ERROR_SUCCESS);
    EXPECT_FALSE(key_.Query(L"Wide", &v));
    EXPECT_EQ(key_.ReadInt(L"Wide", -1), -1);
}

TEST_F(RegistryTest, MultiStrings) {
    Vector<String> items;
    items.Add(String(L"one"));
    items.Add(String(L"two words"));
    EXPECT_TRUE(key_.WriteMultiString(L"Plain", items));
    // The added quotes become part of the stored items. They are visible to a plain read and go
    // away only when the reader asks for that.
    EXPECT_TRUE(key_.WriteMultiString(L"Quoted", items, kRegQuoteItems));
    Vector<String> plain, quoted, stripped;
    EXPECT_EQ(key_.ReadMultiString(L"Plain", &plain), 2);
    EXPECT_EQ(key_.ReadMultiString(L"Quoted", &quoted), 2);
    EXPECT_EQ(key_.ReadMultiString(L"Quoted", &stripped, kRegStripQuotes), 2);
    EXPECT_TRUE(plain[1].EqualsW(L"two words"));
    EXPECT_TRUE(quoted[1].EqualsW(L"\"two words\""));
    EXPECT_TRUE(stripped[1].EqualsW(L"two words"));
}

TEST_F(RegistryTest, DeleteResults) {
    EXPECT_TRUE(key_.WriteString(L"Gone", L"x"));
    // With kRegEmptyDeletes an empty string or a zero removes the value, and the write still
    // counts as a success.
    EXPECT_TRUE(key_.WriteString(L"Gone", L"", kRegEmptyDeletes));
    EXPECT_FALSE(key_.ValueExists(L"Gone"));
    EXPECT_EQ(key_.DeleteValue(L"Gone"), kRegNotFound);
    EXPECT_TRUE(key_.WriteInt(L"Zero", 1));
    EXPECT_TRUE(key_.WriteInt(L"Zero", 0, kRegEmptyDeletes));
    EXPECT_FALSE(key_.ValueExists(L"Zero"));

    // One call creates all three levels but stacks only one step, so the single Close below
    // returns to the fixture's key.
    ASSERT_EQ(key_.OpenSub(L"Tree\\Leaf\\Deeper"), kRegCreated);
    EXPECT_TRUE(key_.WriteString(L"v", L"1"));
    key_.Close();
    ASSERT_EQ(key_.OpenSub(L"Tree\\Sibling"), kRegCreated);
    key_.Close();
    EXPECT_EQ(key_.DeleteKey(L"Tree", kRegOnlyIfEmpty), kRegNotEmpty);
    EXPECT_TRUE(RegistryKey::KeyExists(HKEY_CURRENT_USER, String(base_).WStr(), kRegExistenceTest));
    // The refused delete left the tree in place. Only direct children are counted, so Tree is 1
    // although it holds Leaf and Sibling.
    EXPECT_EQ(key_.SubKeyCount(), 1);
    // Without kRegOnlyIfEmpty the whole tree goes, deeper levels included.
    EXPECT_EQ(key_.DeleteKey(L"Tree"), kRegDeleted);
    EXPECT_EQ(key_.SubKeyCount(), 0);
    EXPECT_EQ(key_.DeleteKey(L"Tree"), kRegNotFound);

    // A cursor with no open key answers with an ordinary failure, and the last error tells this
    // apart from a missing value.
    RegistryKey closed;
    EXPECT_EQ(closed.DeleteValue(L"x"), kRegNotFound);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    RegistryValue none;
    EXPECT_FALSE(closed.Query(L"x", &none));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(RegistryTest, EnumeratesSubKeys) {
    String longest;
    longest.FillW(L'L', 255);  // the longest name a key may have
    for (const wchar_t* name : {L"A", L"B", L"C", longest.WStr()}) {
        ASSERT_NE(key_.OpenSub(name), kRegOpenFailed);
        // Without this Close the next name would be created inside the one just opened.
        key_.Close();
    }
    Vector<String> wide, narrow;
    EXPECT_EQ(key_.EnumSubKeys(&wide), 4);
    // Reaching the end of the list must not remain behind as an error. The last error is read at
    // once, before another call can change it.
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_EQ(key_.EnumSubKeys(&narrow, false), 4);
    EXPECT_TRUE(narrow[2].Equals("C"));
    EXPECT_FALSE(key_.IsEmpty());
}

TEST(RegistryRequired, MissingValueEndsTheProgram) {
    RegistryKey key;
    ASSERT_NE(key.Open(HKEY_CURRENT_USER, L"Software\\KeelholdRequiredTest"), kRegOpenFailed);
    SetApplicationName("Keelhold Test");
    // The expected text is set before the death test starts. It includes the application name set
    // above and the full path of the key with the value's name.
    probe::Expect(
        "The following registry key is required by Keelhold Test, but is invalid or does not "
        "exist:\n\nHKEY_CURRENT_USER\\Software\\KeelholdRequiredTest\\Missing\n\nIf you have tried "
        "moving this program to a different computer by copying files, this will not work.  "
        "This program must be reinstalled.");
    // EXPECT_EXIT runs the read in a child process, so this process and its open key carry on.
    // Without kRegRequired the same missing value just yields the default.
    EXPECT_EXIT(key.ReadString(L"Missing", L"", kRegRequired), testing::ExitedWithCode(1),
                "FATAL-MATCH");
    EXPECT_TRUE(key.ReadString(L"Missing", L"fallback").EqualsW(L"fallback"));
    key.CloseAll();
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, L"Software", kRegOpenOnly));
    EXPECT_EQ(key.DeleteKey(L"KeelholdRequiredTest"), kRegDeleted);
}

// The 32-bit and the 64-bit views are separate on a 64-bit system and the
// same key on a 32-bit one.
TEST(RegistryViews, SeparateOnlyOn64BitSystems) {
    const wchar_t* sub = L"Software\\KeelholdViewTest";
    RegistryKey key32;
    ASSERT_NE(key32.Open(HKEY_LOCAL_MACHINE, sub, kReg32), kRegOpenFailed);
    ASSERT_TRUE(key32.WriteString(L"Which", L"32"));
    key32.CloseAll();
    RegistryKey key64;
    ASSERT_NE(key64.Open(HKEY_LOCAL_MACHINE, sub, kReg64), kRegOpenFailed);
    // If the views are separate, the value written through the 32-bit one is not found and the
    // default comes back. If they are one key, "32" does.
    const String seen = key64.ReadString(L"Which", L"none");
    key64.CloseAll();
    EXPECT_STREQ(reinterpret_cast<const wchar_t*>(seen.WStr()), Is64BitSystem() ? L"none" : L"32");

    RegistryKey root;
    ASSERT_TRUE(root.Open(HKEY_LOCAL_MACHINE, L"Software", kRegOpenOnly | kReg64));
    EXPECT_EQ(root.DeleteKey(L"KeelholdViewTest", kReg64), kRegDeleted);
    root.CloseAll();
    ASSERT_TRUE(root.Open(HKEY_LOCAL_MACHINE, L"Software", kRegOpenOnly | kReg32));
    // On a 32-bit system both flags name the same key, which the first delete has already removed.
    EXPECT_EQ(root.DeleteKey(L"KeelholdViewTest", kReg32), Is64BitSystem() ? kRegDeleted : kRegNotFound);
}

// Whether the key's own access list (not what it inherits) names the user.
bool GrantsOwnAccessToCurrentUser(HKEY root, const wchar_t* sub) {
    HKEY key = nullptr;
    // READ_CONTROL is enough to read the access list and asks for no right to the key's values.
    if (RegOpenKeyExW(root, sub, 0, READ_CONTROL, &key) != ERROR_SUCCESS) return false;
    DWORD size = 0;
    // The first call passes no buffer and serves only to learn the size, so its result is not
    // checked.
    RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, nullptr, &size);
    // At least one byte is allocated, so the buffer has a valid address even when the size is
    // zero.
    std::vector<BYTE> buffer(size ? size : 1);
    bool granted = false;
    BOOL present = FALSE, defaulted = FALSE;
    ACL* acl = nullptr;
    HANDLE token = nullptr;
    BYTE user[256];
    DWORD userSize = sizeof user;
    // Each step uses what the one before it produced, and a failure at any of them leaves the
    // answer at false. The list found here points into buffer and is not freed on its own.
    if (size && RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, buffer.data(), &size) == ERROR_SUCCESS &&
        GetSecurityDescriptorDacl(buffer.data(), &present, &acl, &defaulted) && present && acl &&
        OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) &&
        GetTokenInformation(token, TokenUser, user, userSize, &userSize)) {
        PSID self = reinterpret_cast<TOKEN_USER*>(user)->User.Sid;
        for (DWORD i = 0; i < acl->AceCount; ++i) {
            ACCESS_ALLOWED_ACE* ace = nullptr;
            // Inherited entries are skipped because they come from the parent, and the question is
            // what the library itself put on the key. Entries other than plain grants are skipped
            // too.
            if (!GetAce(acl, i, reinterpret_cast<void**>(&ace)) || ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE ||
                (ace->Header.AceFlags & INHERITED_ACE))
                continue;
            // Only an entry naming the user directly counts, not one for a group the user belongs
            // to. The right to set values stands for write access.
            if (EqualSid(reinterpret_cast<PSID>(&ace->SidStart), self) && (ace->Mask & KEY_SET_VALUE)) granted = true;
        }
    }
    if (token) CloseHandle(token);
    RegCloseKey(key);
    return granted;
}

// Creates root\parent\KeelholdKeySecurityTest\Child with the library and
// tells whether either key's own access list grants the current user writes.
bool NewKeysGrantTheUser(HKEY root, const wchar_t* parent) {
    String sub(parent);
    // An empty parent means the root itself, where a leading backslash would not belong in the
    // name.
    if (!sub.IsEmpty()) sub.AppendW(L"\\");
    sub.AppendW(L"KeelholdKeySecurityTest");
    String child(sub);
    child.AppendW(L"\\Child");
    RegistryKey key;
    // The key must be new: one that already existed would show its earlier security and not what
    // the library gives.
    EXPECT_EQ(key.Open(root, sub.WStr()), kRegCreated) << parent;
    EXPECT_EQ(key.OpenSub(L"Child"), kRegCreated) << parent;
    key.CloseAll();
    // The lists are read while both keys still exist, and the delete follows.
    bool granted = GrantsOwnAccessToCurrentUser(root, sub.WStr()) || GrantsOwnAccessToCurrentUser(root, child.WStr());
    RegistryKey up;
    EXPECT_TRUE(up.Open(root, parent, kRegOpenOnly));
    EXPECT_EQ(up.DeleteKey(L"KeelholdKeySecurityTest"), kRegDeleted);
    return granted;
}

// A key made under the machine's hive or the classes by the elevated
// installer must not become writable by the unelevated user: it inherits its
// parent's security. The user's own hive keeps the library's list, which
// also shows whether this system keeps the access lists it is given.
TEST(RegistryKeySecurity, NewMachineKeysInheritTheirParentsSecurity) {
    // This is the control case: a grant must be visible here, or the two checks below would pass
    // without proving anything.
    if (!NewKeysGrantTheUser(HKEY_CURRENT_USER, L"Software"))
        GTEST_SKIP() << "this system keeps no access lists on keys: only Windows shows it";
    EXPECT_FALSE(NewKeysGrantTheUser(HKEY_LOCAL_MACHINE, L"Software"));
    EXPECT_FALSE(NewKeysGrantTheUser(HKEY_CLASSES_ROOT, L""));
}

TEST(RegistryAllUsers, WritesAndDeletesInEveryLoadedHive) {
    Vector<String> sids;
    ASSERT_GT(RegistryKey::UserHives(&sids), 0);
    const wchar_t* sub = L"Software\\KeelholdAllUsersTest";
    ASSERT_TRUE(RegistryKey::WriteStringForAllUsers(sub, L"Mark", L"set"));
    // The current user's hive is one of them.
    RegistryKey mine;
    ASSERT_TRUE(mine.Open(HKEY_CURRENT_USER, sub, kRegOpenOnly));
    EXPECT_TRUE(mine.ReadString(L"Mark").EqualsW(L"set"));
    mine.CloseAll();
    // "Mark" is the only value, so removing it leaves the key empty and the flag deletes the key
    // as well.
    EXPECT_TRUE(RegistryKey::DeleteValueForAllUsers(sub, L"Mark", kRegDeleteEmptiedKey));
    EXPECT_FALSE(RegistryKey::KeyExists(HKEY_CURRENT_USER, sub, kRegExistenceTest));
    // The key is already gone, and deleting an absent key for all users still counts as a success.
    EXPECT_TRUE(RegistryKey::DeleteKeyForAllUsers(sub));
}

// A profile whose user is not logged on: its hive file is loaded for the
// operation and unloaded after it.
TEST(RegistryAllUsers, ReachesAProfileWhoseHiveIsNotLoaded) {
    ScratchFolder home;
    String sid;
    // An invented user id ending in the process id, so runs at the same time use different
    // profiles.
    sid.FormatW(L"S-1-5-21-7-7-7-%u", static_cast<unsigned>(GetCurrentProcessId()));
    String profile(L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\");
    profile.Append(sid);
    // A real hive file, made the portable way: save a key holding one value.
    RegistryKey seed;
    ASSERT_NE(seed.Open(HKEY_CURRENT_USER, L"Software\\KeelholdHiveSeed"), kRegOpenFailed);
    ASSERT_TRUE(seed.WriteString(L"Seed", L"from the file"));
    String hiveFile = home.Path(L"NTUSER.DAT");
    // Windows lets a process save a key to a file only with the backup privilege enabled.
    SetPrivilege(L"SeBackupPrivilege", true);
    ASSERT_EQ(RegSaveKeyW(seed.handle(), hiveFile.WStr(), nullptr), ERROR_SUCCESS);
    seed.CloseAll();
    RegistryKey cleanup;
    ASSERT_TRUE(cleanup.Open(HKEY_CURRENT_USER, L"Software", kRegOpenOnly));
    cleanup.DeleteKey(L"KeelholdHiveSeed");
    RegistryKey entry;
    ASSERT_NE(entry.Open(HKEY_LOCAL_MACHINE, profile.WStr()), kRegOpenFailed);
    // This entry ties the invented user id to the scratch folder, where NTUSER.DAT was saved.
    ASSERT_TRUE(entry.WriteString(L"ProfileImagePath", home.Path().WStr(), kRegExpandSz));
    entry.CloseAll();
    // The hive must not be loaded yet, or the test would not show that the library loads it.
    ASSERT_FALSE(RegistryKey::KeyExists(HKEY_USERS, sid.WStr(), kRegExistenceTest));

    // Carries the findings out of the callback, which captures nothing and receives this struct
    // through its context pointer.
    struct Probe {
        const String* sid;
        int visits = 0;
        bool seedSeen = false, written = false;
    } probe{&sid};
    EXPECT_TRUE(RegistryKey::ForEachUserHive(
        [](RegistryKey& hive, void* context) {
            Probe& p = *static_cast<Probe*>(context);
            // The real users' hives are passed over unchanged, and only the invented one is
            // examined.
            if (!hive.path().ContainsW(p.sid->WStr())) return true;
            ++p.visits;
            // The saved key became the root of the hive file, so its value is read directly at the
            // top.
            p.seedSeen = hive.ReadString(L"Seed").EqualsW(L"from the file");
            p.written = hive.OpenSub(L"Software\\KeelholdProbe") != kRegOpenFailed &&
                        hive.WriteString(L"Mark", L"set") && hive.ReadString(L"Mark").EqualsW(L"set");
            // Steps back from the subkey before returning. Windows does not unload a hive while a
            // key inside it is open.
            hive.Close();
            return p.written;
        },
        &probe));
    EXPECT_EQ(probe.visits, 1);
    EXPECT_TRUE(probe.seedSeen);
    EXPECT_TRUE(probe.written);
    // Unloaded again.
    EXPECT_FALSE(RegistryKey::KeyExists(HKEY_USERS, sid.WStr(), kRegExistenceTest));

    RegistryKey list;
    ASSERT_TRUE(list.Open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList",
                          kRegOpenOnly));
    // Removes the invented profile from the system's list, which would otherwise keep naming a
    // scratch folder.
    EXPECT_EQ(list.DeleteKey(sid.WStr()), kRegDeleted);
}

}  // namespace
