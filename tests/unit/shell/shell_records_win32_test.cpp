/*
 * Checks three text conversions of the shell part without writing to the registry or creating
 * shortcuts: registry text into the bytes of its type, the recognition of the every-user root, and
 * the test for names that stay in their folder. The install directory is the only state they
 * share; it must be set before a conversion that expands it, and it keeps its last value
 * afterwards.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "package/session_values.h"
#include "shell/registry_entries.h"
#include "shell/registry_entry_records.h"
#include "shell/shortcuts.h"

namespace {

String Bytes(const void* data, int size) { return String(static_cast<const char*>(data), size); }

// UTF-16 text with its terminator, as the value's bytes hold it.
String WideZ(const wchar_t* text) { return Bytes(text, (lstrlenW(text) + 1) * 2); }

TEST(RegistryValueData, EachTypeBecomesItsBytes) {
    SetInstallDir(String("C:\\Prod"));
    // Lowest byte first: 4096 is 0x1000, and 5000000000 is 0x12A05F200.
    const char dword[] = {0x00, 0x10, 0x00, 0x00};
    const char qword[] = {0x00, static_cast<char>(0xF2), 0x05, 0x2A, 0x01, 0x00, 0x00, 0x00};
    // The closing \0 and the literal's own terminator make the two nulls that end a multi-string.
    // In the input below, the separator is a backslash followed by the digit 0.
    const wchar_t multi[] = L"one\0C:\\Prod\\x\0";
    struct Case {
        int type;
        const char* text;
        String expected;
    } cases[] = {
        {REG_SZ, "%InstallDir%\\data", WideZ(L"C:\\Prod\\data")},
        {REG_SZ, "caf\xe9", WideZ(L"caf\u00e9")},  // code page 1252
        {REG_EXPAND_SZ, "%InstallDir%\\data", WideZ(L"%InstallDir%\\data")},
        {REG_BINARY, "0A 0b ff", Bytes("\x0a\x0b\xff", 3)},
        {REG_BINARY, "0A 0", String("0A0")},  // odd length: the characters
        {REG_BINARY, "zz 01", String("zz01")},
        {REG_DWORD, "4096", Bytes(dword, 4)},
        {REG_QWORD, "5000000000", Bytes(qword, 8)},
        {REG_MULTI_SZ, "one\\0%InstallDir%\\x", Bytes(multi, sizeof multi)},
        {REG_MULTI_SZ, "", Bytes("\0\0", 2)},
        {99, "ignored", String()},
    };
    for (const Case& c : cases) {
        String bytes;
        RegistryValueData(c.type, String(c.text), bytes);
        EXPECT_TRUE(bytes.Equals(c.expected)) << c.type << " " << c.text;
    }
    // A folder outside ASCII (narrow form "|" + UTF-8) arrives whole.
    SetInstallDir(String("|C:\\Pr\xc3\xb6" "d"));
    String bytes;
    RegistryValueData(REG_SZ, String("%InstallDir%\\data"), bytes);
    EXPECT_TRUE(bytes.Equals(WideZ(L"C:\\Pr\u00f6d\\data")));
}

TEST(RegistryEntryRecords, TheEveryUserRootIsSpelledExactly) {
    String wide, sub;
    EXPECT_TRUE(EveryUserPath(String("\\HKAU\\Software\\P"), wide, sub));
    EXPECT_TRUE(sub.EqualsW(L"Software\\P"));
    // The root is matched with its case. The widened path is still handed back when the answer is
    // false.
    EXPECT_FALSE(EveryUserPath(String("\\hkau\\Software\\P"), wide, sub));
    EXPECT_TRUE(wide.EqualsW(L"\\hkau\\Software\\P"));
}

TEST(ShortcutNames, ThoseThatWouldLeaveTheirFolderAreRefused) {
    // A ".." part is refused even where the path would stay inside, as in "Tools/../App". Two dots
    // within a longer name, as in "App..lnk", are allowed.
    struct Case {
        const wchar_t* name;
        bool contained;
    } cases[] = {
        {L"App", true},           {L"Tools\\App", true},     {L"", true},
        {L"..\\App", false},      {L"Tools\\..\\..\\App", false}, {L"Tools/../App", false},
        {L"C:\\App", false},      {L"\\App", false},         {L"\\\\server\\share\\App", false},
        {L"App..lnk", true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsContainedName(String(c.name)), c.contained) << c.name;
}

}  // namespace
