#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "tests/unit/records/records_test_support.h"
#include "actions/deletion.h"

namespace {

TEST(RemoveTree, RemovesNestedFoldersWithReadOnlyFiles) {
    ScratchFolder scratch;
    String root = scratch.Path(L"product");
    CreateDirectoryW((LPCWSTR)root.WStr(), nullptr);
    String sub(root);
    sub.AppendW(L"\\a");
    CreateDirectoryW((LPCWSTR)sub.WStr(), nullptr);
    sub.AppendW(L"\\b");
    CreateDirectoryW((LPCWSTR)sub.WStr(), nullptr);
    String file(sub);
    file.AppendW(L"\\ro.txt");
    WriteFileBytes(file, "x", 1);
    // DeleteFileW refuses a read-only file, so a plain delete is not enough here.
    SetFileAttributesW((LPCWSTR)file.WStr(), FILE_ATTRIBUTE_READONLY);
    String top(root);
    top.AppendW(L"\\top.txt");
    WriteFileBytes(top, "y", 1);
    EXPECT_TRUE(RemoveTree(root, 0));
    EXPECT_FALSE(PathExists(root));
}

TEST(RemoveTree, ReportsWhatItCouldNotRemoveAndGoesOn) {
    ScratchFolder scratch;
    String root = scratch.Path(L"product");
    CreateDirectoryW((LPCWSTR)root.WStr(), nullptr);
    String held(root);
    held.AppendW(L"\\held.txt");
    String loose(root);
    loose.AppendW(L"\\loose.txt");
    WriteFileBytes(held, "x", 1);
    WriteFileBytes(loose, "x", 1);
    // Share mode 0 blocks deletion while the handle is open, so RemoveTree must run before
    // CloseHandle.
    HANDLE lock = CreateFileW((LPCWSTR)held.WStr(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_FALSE(RemoveTree(root, 0));
    EXPECT_NE(0u, GetLastError());
    CloseHandle(lock);
    EXPECT_FALSE(PathExists(loose));
    EXPECT_TRUE(PathExists(held));
}

TEST(RemoveTree, SparesTheGivenFilesAndTheFoldersThatHoldThem) {
    ScratchFolder scratch;
    String root = scratch.Path(L"product");
    CreateDirectoryW((LPCWSTR)root.WStr(), nullptr);
    String uninstall(root), other(root);
    uninstall.AppendW(L"\\uninstall");
    other.AppendW(L"\\data");
    CreateDirectoryW((LPCWSTR)uninstall.WStr(), nullptr);
    CreateDirectoryW((LPCWSTR)other.WStr(), nullptr);
    String program(uninstall), data(uninstall), icon(uninstall), payload(other), top(root);
    program.AppendW(L"\\Uninstall.exe");
    data.AppendW(L"\\Uninstall.DAT");
    icon.AppendW(L"\\uninstall.ico");
    payload.AppendW(L"\\a.bin");
    top.AppendW(L"\\readme.txt");
    for (const String* file : {&program, &data, &icon, &payload, &top}) WriteFileBytes(*file, "x", 1);
    Vector<String> spared;
    spared.Add(program);
    String upper(data);
    upper.ToUpperW();  // the registered spelling may differ in case
    spared.Add(upper);
    EXPECT_TRUE(RemoveTree(root, 0, spared));
    EXPECT_TRUE(PathExists(program));
    EXPECT_TRUE(PathExists(data));
    EXPECT_FALSE(PathExists(icon));
    EXPECT_FALSE(PathExists(other));
    EXPECT_FALSE(PathExists(top));
}

TEST(RemoveTree, RefusesRootsAndSystemFolders) {
    wchar_t folder[MAX_PATH];
    const int kRefused[] = {CSIDL_WINDOWS, CSIDL_SYSTEM, CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILES_COMMON,
                            CSIDL_PROFILE};
    for (int csidl : kRefused) {
        ASSERT_EQ(S_OK, SHGetFolderPathW(nullptr, csidl, nullptr, 0, folder));
        String path((const wchar16*)folder);
        SCOPED_TRACE(NarrowForTest(path));
        EXPECT_FALSE(RemoveTree(path, 0));
        // A trailing backslash names the same folder and must not get past the refusal.
        path.AppendCharW('\\');
        EXPECT_FALSE(RemoveTree(path, 0));
        EXPECT_TRUE(PathExists(path));
    }
    EXPECT_FALSE(RemoveTree(String(L"C:\\"), 0));
    EXPECT_FALSE(RemoveTree(String(L"C:"), 0));
}

}  // namespace
