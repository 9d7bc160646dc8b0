/*
 * Checks that an .ico file is validated before use, that its images end up in a program file as
 * icon resources, and that failures leave a line in the log. MakeIcon builds the icons in memory,
 * giving each image its own length and fill byte so it can be told apart later. The tests that
 * write copy a small DLL to the temp folder, update the copy and read it back with Resource. They
 * open the install log first, because they look at the running log text, and finish by deleting
 * the copy and closing the log.
 */
#include "install/uninstaller_icon.h"
#include "records/install_log.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

// An .ico of `count` images; image i is 40 + i bytes of the value i.
String MakeIcon(int count, uint16_t type = 1) {
    String ico;
    uint16_t header[3] = {0, type, (uint16_t)count};
    ico.AppendBytes(header, 6);
    // Image data starts after the 6-byte header and one 16-byte directory entry per image. With
    // count 3 the offsets are 54, 94 and 135.
    uint32_t offset = 6 + 16 * count;
    for (int i = 0; i < count; i++) {
        // The first 8 bytes hold width, height, colour count, reserved, planes and bit depth; size
        // and offset are copied into the zeroed rest below.
        unsigned char entry[16] = {(unsigned char)(16 * (i + 1)), (unsigned char)(16 * (i + 1)), 0, 0,
                                   1, 0, 32, 0};
        uint32_t size = 40 + i;
        memcpy(entry + 8, &size, 4);
        memcpy(entry + 12, &offset, 4);
        ico.AppendBytes(entry, 16);
        offset += size;
    }
    for (int i = 0; i < count; i++) {
        for (int b = 0; b < 40 + i; b++) ico.AppendChar((char)i);
    }
    return ico;
}

// A copy of a small program file of ours to update.
std::wstring CopyProgram(const wchar_t* name) {
    wchar_t exe[MAX_PATH], temp[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
    while (n > 0 && exe[n - 1] != L'\\') n--;
    // The path is cut after its last backslash, so the DLL is looked for beside the test
    // executable.
    lstrcpyW(exe + n, L"fault_dll.dll");
    GetTempPathW(MAX_PATH, temp);
    std::wstring target = std::wstring(temp) + name;
    CopyFileW(exe, target.c_str(), FALSE);
    return target;
}

// Returns an empty string when the file cannot be loaded or lacks the resource in this language,
// so callers can test for absence.
String Resource(const std::wstring& path, LPCWSTR type, int id) {
    String bytes;
    HMODULE m = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!m) return bytes;
    HRSRC r = FindResourceExW(m, type, MAKEINTRESOURCEW(id), kIconResourceLanguage);
    // The bytes are copied before FreeLibrary, which unmaps the memory the locked pointer refers
    // to.
    if (r) bytes.AppendBytes(LockResource(LoadResource(m, r)), SizeofResource(m, r));
    FreeLibrary(m);
    return bytes;
}

TEST(UninstallerIcon, ParseRejectsWhatTheProgramCannotUse) {
    struct Case {
        const char* what;
        String bytes;
        bool accepted;
    };
    String badOffset = MakeIcon(2);
    // This is the offset field of the second directory entry. The whole file has 6 + 32 + 81 = 119
    // bytes, so 100000 lies outside it.
    badOffset.WriteU32(6 + 16 + 12, 100000);
    String reservedSet = MakeIcon(1);
    reservedSet.SetAt(0, 1);
    Case cases[] = {
        {"three icons", MakeIcon(3), true},
        {"a cursor", MakeIcon(1, 2), true},
        {"type 3", MakeIcon(1, 3), false},
        {"reserved not 0", reservedSet, false},
        {"image outside the file", badOffset, false},
        {"directory cut short", MakeIcon(3).Substr(0, 20), false},
        {"too short for a header", String("\0\0", 2), false},
    };
    for (Case& c : cases) {
        Vector<IconEntryHeader> entries;
        EXPECT_EQ(ParseIconFile(c.bytes, entries), c.accepted) << c.what;
    }
}

TEST(UninstallerIcon, ThreeImagesBecomeIcons1To3AndOneGroup) {
    OpenInstallLog();
    std::wstring program = CopyProgram(L"kh-icon-three.dll");
    String ico = MakeIcon(3);
    ASSERT_TRUE(ReplaceUninstallerIcon((const wchar16*)program.c_str(), ico));

    String group = Resource(program, RT_GROUP_ICON, 1);
    // Group entries take 14 bytes, not 16: a 2-byte icon id at byte 12 replaces the 4-byte file
    // offset.
    ASSERT_EQ(group.Len(), 6 + 3 * 14);
    EXPECT_EQ(group.ReadU16(4), 3u);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(group.ReadU16(6 + 14 * i + 12), (uint32_t)(i + 1)) << "entry " << i;
        EXPECT_EQ((uint32_t)group.ReadU32(6 + 14 * i + 8), (uint32_t)(40 + i)) << "entry " << i;
        String image = Resource(program, RT_ICON, i + 1);
        EXPECT_EQ(image.Len(), 40 + i);
        EXPECT_EQ(image.At(0), (char)i);
    }
    EXPECT_EQ(RunningLogText().Find("Failed"), -1);
    DeleteFileW(program.c_str());
    CloseInstallLog();
}

TEST(UninstallerIcon, RejectedFileLeavesTheProgramAndLogsTheFailure) {
    OpenInstallLog();
    std::wstring program = CopyProgram(L"kh-icon-rejected.dll");
    EXPECT_FALSE(ReplaceUninstallerIcon((const wchar16*)program.c_str(), MakeIcon(1, 3)));
    EXPECT_TRUE(Resource(program, RT_GROUP_ICON, 1).IsEmpty());
    EXPECT_GE(RunningLogText().Find("Failed to replace uninstaller icon.\r\n"), 0);

    // The icon is valid this time, so the failure comes from the path and gives a different log
    // line.
    EXPECT_FALSE(ReplaceUninstallerIcon(L"C:\\no such folder\\uninstall.exe", MakeIcon(1)));
    EXPECT_GE(RunningLogText().Find("Failed to open uninstaller for icon replacement.\r\n"), 0);
    DeleteFileW(program.c_str());
    CloseInstallLog();
}

} // namespace
