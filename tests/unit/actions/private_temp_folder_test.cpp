/*
 * Checks the folder that batches use when there is no installation folder. One test covers its
 * life: it is new, lies under Temp, and disappears with its contents. The other reads the access
 * list back from the file system and, in an elevated process, checks who is admitted. In a process
 * that is not elevated, that test prints a note instead.
 */
#include "actions/private_temp_folder.h"

#include <windows.h>
#include <aclapi.h>

#include <gtest/gtest.h>

#include "tests/unit/records/records_test_support.h"

namespace {

// Builds the well-known SID locally and compares it with the given one. If it cannot be built, the
// answer is false, so a failure never looks like a match.
bool IsWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type) {
    BYTE buffer[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof buffer;
    return CreateWellKnownSid(type, nullptr, buffer, &size) && EqualSid(sid, buffer);
}

TEST(PrivateTempFolder, IsNewUniqueAndRemovedWithItsFiles) {
    String first, second;
    ASSERT_TRUE(CreatePrivateTempFolder(first));
    // The second folder is made while the first still exists, so the two names have to differ.
    ASSERT_TRUE(CreatePrivateTempFolder(second));
    EXPECT_FALSE(first == second);
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    EXPECT_TRUE(first.StartsWithIW((const wchar16*)temp)) << NarrowForTest(first);
    String inside(first);
    inside.AppendW(L"\\SETUPBAT.BAT");
    // The folder must not be empty when it is removed, since RemoveDirectory alone would refuse
    // one with a file in it. The text is 11 bytes long: nine characters plus CR LF.
    ASSERT_TRUE(WriteFileBytes(inside, "@echo off\r\n", 11));
    RemovePrivateTempFolder(first);
    RemovePrivateTempFolder(second);
    EXPECT_FALSE(PathExists(first));
    EXPECT_FALSE(PathExists(second));
}

// Upstream Wine keeps no access lists on files: it reports one made from the
// Unix owner and mode, whatever was asked for.
bool FileSystemKeepsAccessLists() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") == nullptr;
}

TEST(PrivateTempFolder, AnElevatedRunAdmitsOnlyAdministratorsAndTheSystem) {
    if (!FileSystemKeepsAccessLists()) GTEST_SKIP() << "Wine stores no file access lists";
    String folder;
    ASSERT_TRUE(CreatePrivateTempFolder(folder));
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, GetNamedSecurityInfoW((LPWSTR)folder.WStr(), SE_FILE_OBJECT,
                                                   DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                                                   &descriptor));
    if (ProcessIsElevated()) {
        // A null DACL would mean full access for everyone, so it must be ruled out before the
        // entries are counted.
        ASSERT_NE(nullptr, dacl);
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        GetSecurityDescriptorControl(descriptor, &control, &revision);
        EXPECT_TRUE(control & SE_DACL_PROTECTED) << "nothing is inherited from Temp";
        // With exactly two entries, finding both administrators and the system below proves that
        // nobody else is admitted.
        ASSERT_EQ(2u, dacl->AceCount);
        bool admins = false, system = false;
        for (DWORD i = 0; i < dacl->AceCount; ++i) {
            ACCESS_ALLOWED_ACE* ace = nullptr;
            ASSERT_TRUE(GetAce(dacl, i, (void**)&ace));
            // The type is checked before the SID is read, because other kinds of entry may be laid
            // out differently.
            ASSERT_EQ(ACCESS_ALLOWED_ACE_TYPE, ace->Header.AceType);
            // SidStart is the first part of the SID, which is stored inside the entry itself, so
            // its address serves as the SID pointer.
            PSID sid = &ace->SidStart;
            admins = admins || IsWellKnown(sid, WinBuiltinAdministratorsSid);
            system = system || IsWellKnown(sid, WinLocalSystemSid);
        }
        EXPECT_TRUE(admins);
        EXPECT_TRUE(system);
    } else {
        printf("not elevated: the folder keeps the access list of Temp\n");
    }
    // dacl points into this block, so it is freed only after the last look at the entries.
    LocalFree(descriptor);
    RemovePrivateTempFolder(folder);
}

}  // namespace
