#include "records/uninstall_key.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

// The last part must equal Fixture's keyName; otherwise the tests would read and delete a
// different key from the one written.
const wchar_t kKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Keelhold Test Product";

// One value as read. The present flag tells a missing value from an empty text or a zero, and only
// one of text and number is filled, depending on the type.
struct Value {
    DWORD type = REG_NONE;
    std::wstring text;
    DWORD number = 0;
    bool present = false;
};

// A missing key and a missing value give the same result, with present left false.
Value Read(const wchar_t* subKey, const wchar_t* name) {
    Value v;
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return v;
    BYTE data[4096] = {};
    // Two bytes are held back from the zeroed buffer, so a text stored without a terminator still
    // ends in a wide null. A value longer than 4094 bytes fails the query and counts as absent.
    DWORD size = sizeof(data) - 2;
    if (RegQueryValueExW(key, name, nullptr, &v.type, data, &size) == ERROR_SUCCESS) {
        v.present = true;
        if (v.type == REG_DWORD) v.number = *(DWORD*)data;
        else v.text = (const wchar_t*)data;
    }
    RegCloseKey(key);
    return v;
}

String Wide(const char* utf8) {
    String w;
    String(utf8).ToWide(w, 65001);
    return w;
}

// Passed to the writer as its callback; it turns "%InstallDir%\help.htm" into "C:\Prod\help.htm".
void ExpandInstallDir(String& text) { text.ReplaceAllW((const wchar16*)L"%InstallDir%", (const wchar16*)L"C:\\Prod", 1); }

struct Fixture {
    pkg::PackageSettings settings;
    UninstallKeyInputs in;
    Fixture() {
        settings.publisher = "Keelhold Test Publisher";
        settings.bitness = 2;
        // Equal colours are the one-colour case: MonoColor becomes 1 and BottomColor is not
        // written.
        settings.topColour = settings.bottomColour = 0x00112233;
        // Red is the lowest byte of a Windows colour, so 0x00CCBBAA is written as the text
        // "AABBCC".
        settings.copyrightColour = 0x00CCBBAA;
        settings.titleShadow = 1;
        settings.uninstallSubfolder = "uninstall";
        pkg::UninstallValue& custom = settings.uninstallValues.AddNew();
        // The part before the backslash names a subkey, so the value Count ends up in Extra below
        // the product's key, as a DWORD of 3.
        custom.name = "Extra\\Count";
        custom.kind = 4;
        custom.text = "3";
        pkg::UninstallValue& folder = settings.uninstallValues.AddNew();
        folder.name = "HelpLink";
        folder.kind = 1;
        folder.text = "%InstallDir%\\help.htm";
        in.keyName = "Keelhold Test Product";
        in.uninstallerPathW = Wide("C:\\Prod\\uninstall\\uninstall.exe");
        in.installSourceW = Wide("C:\\Downloads\\setup.exe");
        in.productNameA = "Keelhold Test Product";
        in.versionA = "2.15.7";
        in.displayTitleW = Wide("Test Product Setup");
        in.installDirW = Wide("C:\\Prod");
        in.installDate = "3/7/24 3:04:09p";
        // Written as signed decimal: with the top bit set this is -9223372036854775808 + 4 =
        // -9223372036854775804.
        in.productFlags = 0x8000000000000004ull;
        in.productFlags2 = 0x20;
        // Bytes here, whole kilobytes in the key: 5242980 / 1024 gives 5120 and the odd 100 bytes
        // are dropped.
        in.requiredSpace = 5 * 1024 * 1024 + 100;
        in.expandVariables = ExpandInstallDir;
    }
    // The failures are copied out whatever the result, while the error text is dropped. A test
    // that needs the error calls WriteUninstallKey itself.
    bool Write(String* failures = nullptr) {
        String f, error;
        bool ok = WriteUninstallKey(settings, in, f, &error);
        if (failures) *failures = f;
        return ok;
    }
};

TEST(UninstallKey, ValuesReadBackInTheirTypesAndFormats) {
    // A failed ASSERT leaves a test before its final delete, so values from an earlier run may
    // still be here.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKey);
    Fixture f;
    String failures;
    ASSERT_TRUE(f.Write(&failures));
    EXPECT_TRUE(failures.IsEmpty());

    struct Case {
        const wchar_t* name;
        DWORD type;
        const wchar_t* text;
        DWORD number;
    } cases[] = {
        {L"UninstallString", REG_SZ, L"\"C:\\Prod\\uninstall\\uninstall.exe\" /u:\"Keelhold Test Product\"", 0},
        {L"QuietUninstallString", REG_SZ, L"\"C:\\Prod\\uninstall\\uninstall.exe\" /a /u:\"Keelhold Test Product\"", 0},
        {L"DisplayName", REG_SZ, L"Keelhold Test Product", 0},
        {L"InstallSource", REG_SZ, L"C:\\Downloads\\setup.exe", 0},
        {L"Publisher", REG_SZ, L"Keelhold Test Publisher", 0},
        {L"Bitness", REG_DWORD, nullptr, 2},
        {L"DisplayVersion", REG_SZ, L"2.15.7", 0},
        {L"VersionMajor", REG_DWORD, nullptr, 2},
        {L"VersionMinor", REG_DWORD, nullptr, 15},
        {L"ProductFlags", REG_SZ, L"-9223372036854775804", 0},
        {L"ProductFlags2", REG_SZ, L"32", 0},
        {L"UninstallSubdir", REG_SZ, L"uninstall", 0},
        {L"EstimatedSize", REG_DWORD, nullptr, 5120},
        {L"DisplayTitle", REG_SZ, L"Test Product Setup", 0},
        {L"TopColor", REG_DWORD, nullptr, 0x00112233},
        {L"MonoColor", REG_DWORD, nullptr, 1},
        {L"TitleShadow", REG_DWORD, nullptr, 1},
        {L"CopyrightColor", REG_SZ, L"AABBCC", 0},
        {L"HelpLink", REG_SZ, L"C:\\Prod\\help.htm", 0},
        {L"InstallLocation", REG_SZ, L"C:\\Prod", 0},
        {L"InstallDate", REG_SZ, L"3/7/24 3:04:09p", 0},
    };
    // A null text in the table means that the number is compared instead.
    for (const Case& c : cases) {
        Value v = Read(kKey, c.name);
        ASSERT_TRUE(v.present) << "missing " << (const char*)String((const wchar16*)c.name).CStr();
        EXPECT_EQ(v.type, c.type);
        if (c.text) EXPECT_EQ(v.text, c.text);
        else EXPECT_EQ(v.number, c.number);
    }
    for (const wchar_t* absent : {L"BottomColor", L"NoDowngradeBelow", L"DisplayIcon", L"ShortcutMode",
                                  L"BitmapSize", L"NotifyURL", L"SharedFiles"}) {
        EXPECT_FALSE(Read(kKey, absent).present);
    }
    std::wstring sub = std::wstring(kKey) + L"\\Extra";
    Value count = Read(sub.c_str(), L"Count");
    EXPECT_EQ(count.type, (DWORD)REG_DWORD);
    EXPECT_EQ(count.number, 3u);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKey);
}

TEST(UninstallKey, AReinstallationDeletesWhatNoLongerApplies) {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKey);
    Fixture f;
    f.settings.bottomColour = 0x00FFFFFF;
    ASSERT_TRUE(f.Write());
    EXPECT_TRUE(Read(kKey, L"BottomColor").present);
    EXPECT_EQ(Read(kKey, L"MonoColor").number, 0u);
    EXPECT_TRUE(Read(kKey, L"EstimatedSize").present);

    // The key is not deleted between the two writes, so a value that is absent afterwards must
    // have been removed by the second write. 1023 bytes come to 0 kilobytes, and then
    // EstimatedSize is dropped rather than set to 0.
    f.settings.bottomColour = f.settings.topColour;
    f.in.requiredSpace = 1023; // below one kilobyte
    f.in.versionA = "7";
    f.settings.publisher = "";
    ASSERT_TRUE(f.Write());
    EXPECT_FALSE(Read(kKey, L"BottomColor").present);
    EXPECT_EQ(Read(kKey, L"MonoColor").number, 1u);
    EXPECT_FALSE(Read(kKey, L"EstimatedSize").present);
    EXPECT_FALSE(Read(kKey, L"Publisher").present);
    EXPECT_EQ(Read(kKey, L"DisplayVersion").text, L"7");
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kKey);
}

TEST(UninstallKey, AnEmptyKeyNameNeverWritesIntoTheListItself) {
    Fixture f;
    // With no name, the path would end at the Uninstall key that holds the entries of all
    // products. The call has to fail with an error text and leave no UninstallString there.
    f.in.keyName = "";
    String failures, error;
    EXPECT_FALSE(WriteUninstallKey(f.settings, f.in, failures, &error));
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_FALSE(Read(L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", L"UninstallString").present);
}

TEST(UninstallKey, TheUninstallerComesBackOutOfItsCommands) {
    UninstallKeyInputs in;
    in.keyName = "Name \"quoted\"";
    in.uninstallerPathW = Wide("C:\\Prod & Co\\uninstall\\Uninstall.exe");
    for (const String& command : {UninstallStringW(in), QuietUninstallStringW(in)}) {
        String program = UninstallerOfCommandW(command);
        EXPECT_TRUE(program.EqualsW(in.uninstallerPathW.WStr()));
    }
    const wchar_t* notQuoted[] = {L"", L"C:\\Prod\\Uninstall.exe /u:\"x\"", L"\"C:\\Prod\\Uninstall.exe"};
    for (const wchar_t* command : notQuoted) EXPECT_TRUE(UninstallerOfCommandW(String(command)).IsEmpty()) << command;
}

} // namespace
