/*
 * Checks that LoadSystemLibrary finds DLLs in the system folder by bare name only, and that
 * SystemFunction looks up exports in them. One test puts a copy of a real DLL beside the program
 * and expects it to be ignored.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/dll.h"

namespace {

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, n);
    // Keeps the trailing backslash, so a file name can be appended directly.
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

TEST(SystemDll, LoadsSystemDllsByBareNameOnly) {
    EXPECT_NE(LoadSystemLibrary(L"version.dll"), nullptr);
    EXPECT_EQ(LoadSystemLibrary(L"no-such-library-kh.dll"), nullptr);
    for (const wchar_t* name : {L"C:\\windows\\system32\\version.dll", L"..\\version.dll", L"sub/version.dll", L""}) {
        EXPECT_EQ(LoadSystemLibrary(name), nullptr) << "accepted a path";
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
}

// A DLL planted beside the program (the Downloads-folder attack) is found by
// the ordinary search but never by the System32-only one.
TEST(SystemDll, IgnoresADllPlantedBesideTheProgram) {
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    std::wstring planted = ProgramFolder() + L"khplanted.dll";
    // FALSE allows overwriting a copy left by an interrupted run.
    ASSERT_TRUE(CopyFileW((std::wstring(system) + L"\\version.dll").c_str(), planted.c_str(), FALSE));
    // Loading by full path proves that the copy works, so the null below comes from the search.
    HMODULE ordinary = LoadLibraryExW(planted.c_str(), nullptr, 0);
    EXPECT_NE(ordinary, nullptr);
    // A DLL still loaded could be found by its name alone, and its file could not be deleted.
    if (ordinary) FreeLibrary(ordinary);
    EXPECT_EQ(LoadSystemLibrary(L"khplanted.dll"), nullptr);
    DeleteFileW(planted.c_str());
}

TEST(SystemDll, LooksUpFunctionsByName) {
    EXPECT_NE(SystemFunction(L"kernel32.dll", "GetTickCount"), nullptr);
    EXPECT_EQ(SystemFunction(L"kernel32.dll", "NoSuchFunctionKh"), nullptr);
    auto getVersionInfoSize = SystemFunction<DWORD(WINAPI*)(LPCWSTR, LPDWORD)>(L"version.dll", "GetFileVersionInfoSizeW");
    ASSERT_NE(getVersionInfoSize, nullptr);
    wchar_t kernel[MAX_PATH];
    GetSystemDirectoryW(kernel, MAX_PATH);
    lstrcatW(kernel, L"\\kernel32.dll");
    DWORD handle = 0;
    // Calling the function shows that the typed pointer really works.
    EXPECT_GT(getVersionInfoSize(kernel, &handle), 0u);
}

}  // namespace
