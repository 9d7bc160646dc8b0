/*
 * Runs a table of file records through DecideDestination and compares the path and the tree flag
 * it returns. The install, shared and uninstall folders are set first as global state, and each
 * row is then turned into a record and decided on its own.
 */
#include <gtest/gtest.h>

#include "base/folders.h"
#include "base/path.h"
#include "files/destinations.h"
#include "package/session_values.h"

namespace {

struct DestinationCase {
    const char* name;
    uint32_t kind;
    uint32_t flags;
    const char* subfolder;
    const char* expected;  // "<fonts>\\" and "<system>\\" stand for those folders
    // Not a test of where the path lies: D:\Elsewhere counts as in the tree, while the uninstall
    // folder below C:\App does not.
    bool inTree;
};

const DestinationCase kCases[] = {
    {"a\\b.txt", 0, 0, "", "C:\\App\\a\\b.txt", true},
    // A subfolder text without a backslash is the file's name.
    {"whatever.txt", 0, 0, "setup.ini", "C:\\App\\setup.ini", true},
    {"x.txt", 0, 0, "Data\\", "C:\\App\\Data\\x.txt", true},
    {"deep\\x.txt", 0, 0, "Data\\", "C:\\App\\Data\\x.txt", true},
    {"x.txt", 0, 0, "%InstallDir%\\Sub\\", "C:\\App\\Sub\\x.txt", true},
    {"x.txt", 0, 0, "%InstallDir%\\", "C:\\App\\x.txt", true},
    // A text that expands to a folder and two backslashes keeps one.
    {"x.txt", 0, 0, "C:\\Two\\\\", "C:\\Two\\x.txt", true},
    {"x.txt", 0, 0, "D:\\Elsewhere\\", "D:\\Elsewhere\\x.txt", true},
    {"x.txt", 0, 0, "Named", "C:\\App\\Named", true},
    {"u.dat", 0, 0x40, "", "C:\\App\\uninst\\u.dat", false},
    {"s.dll", 1, 0, "", "C:\\Shared\\s.dll", false},
    {"s.dll", 1, 0, "Sub\\", "C:\\Shared\\Sub\\s.dll", true},
    {"f.ttf", 4, 0, "", "<fonts>\\f.ttf", false},
    {"c.dll", 7, 0, "", "<system>\\c.dll", false},
    {"v.dll", 9, 0, "", "C:\\App\\v.dll", true},
    {"d.sys", 10, 0, "", "C:\\App\\d.sys", true},
};

// The fonts and system folders differ between machines, so the table holds markers that are filled
// in when the test runs.
String Expected(const char* text) {
    String out(text);
    out.ReplaceAll("<fonts>", FolderPathA(SpecialFolder::Fonts).CStr());
    out.ReplaceAll("<system>", FolderPathA(SpecialFolder::System).CStr());
    return out;
}

TEST(DestinationsTest, EveryKindAndSubfolderRule) {
    SetInstallDir(String("C:\\App"));
    SetSharedDir(String("C:\\Shared"));
    SetUninstallDir(String("C:\\App\\uninst"));
    for (const DestinationCase& c : kCases) {
        pkg::FileRecord record;
        record.name = c.name;
        record.kind = c.kind;
        record.flags = c.flags;
        record.subfolder = c.subfolder;
        Destination dest = DecideDestination(record);
        EXPECT_STREQ(dest.path.CStr(), Expected(c.expected).CStr()) << c.name << " in " << c.subfolder;
        EXPECT_EQ(dest.inInstallationTree, c.inTree) << c.name << " in " << c.subfolder;
    }
}

}  // namespace
