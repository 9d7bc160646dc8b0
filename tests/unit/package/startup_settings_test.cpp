/*
 * Builds installer images in memory, loads them into an InstallSession and checks how package
 * values, values already in the session and the system name combine in the final settings. Each
 * test shapes a fixture package, hands it to LoadInto and then reads the session. Whatever a test
 * wants to stand as given beforehand must be in the session before that call.
 */
#include <gtest/gtest.h>

#include "package/startup_settings.h"
#include "package_fixture.h"

namespace {

using fixture::Value;

// Reads a package into a session the way start-up does.
int LoadInto(InstallSession& session, const fixture::Package& p, const char* systemName = "") {
    fixture::Bytes file = fixture::BuildInstaller(p);
    pkg::MemoryByteSource source(file.data(), file.size());
    pkg::FileBytesMapper mapper(file.data(), file.size());
    pkg::StartupSettingsObserver observer(session);
    // The name is set in both narrow and wide form before LoadSettings receives the observer. With
    // the default empty name, only the last test exercises the system placeholder.
    observer.systemNameA = systemName;
    observer.systemNameA.ToWide(observer.systemNameW);
    // A nonzero status ends the load here, so settings are read only from a package that opened.
    if (int status = pkg::OpenPackage(source, mapper, session.installer.package)) return status;
    return pkg::LoadSettings(session.installer.package, session.installer.settings, &observer);
}

// The description is left unset on purpose, so the caption also shows what an empty one turns
// into.
fixture::Package Package(int automatic) {
    fixture::Package p;
    p.settings.values["automatic_override"] = automatic;
    p.settings.values["product_name"] = "Packaged";
    p.settings.values["caption"] = u"<product>: <description>";
    p.settings.strings = {{u"Install <product>"}};
    return p;
}

TEST(StartupSettings, AutomaticOverrideOnlyForOneAndTwo) {
    // 1 switches automatic mode on and 2 switches it off, each starting from the opposite value so
    // that the change shows. 0 and 3 leave the session's own value alone.
    const struct {
        int override_;
        bool commandLine;
        bool expected;
    } cases[] = {{1, false, true}, {2, true, false}, {0, true, true}, {3, false, false}};
    for (const auto& c : cases) {
        InstallSession session;
        session.automaticMode = c.commandLine;
        ASSERT_EQ(LoadInto(session, Package(c.override_)), 0);
        EXPECT_EQ(session.automaticMode, c.expected) << c.override_;
    }
}

TEST(StartupSettings, ProductNameFromThePackageUnlessGivenAndInEveryPlaceholder) {
    InstallSession fromPackage;
    ASSERT_EQ(LoadInto(fromPackage, Package(0)), 0);
    EXPECT_TRUE(fromPackage.ProductNameA.Equals("Packaged"));
    EXPECT_TRUE(fromPackage.installer.settings.defaultTitle.EqualsW(reinterpret_cast<const wchar16*>(u"Install Packaged")));
    // An empty description stands for the product name.
    EXPECT_TRUE(fromPackage.installer.settings.caption.EqualsW(reinterpret_cast<const wchar16*>(u"Packaged: Packaged")));

    // With no publisher or key name in the package, these names all fall back to the product name.
    const auto& settings = fromPackage.installer.settings;
    EXPECT_TRUE(settings.uninstallKeyName.Equals("Packaged"));
    EXPECT_TRUE(settings.sharedFolder.Equals("Packaged"));
    EXPECT_TRUE(settings.startMenuFolder.EqualsW(reinterpret_cast<const wchar16*>(u"Packaged")));
    EXPECT_TRUE(settings.desktopFolder.IsEmpty());  // only with ProductFlags2 0x4000

    // A publisher takes the product name's place for the shared folder, and an explicit key name
    // is kept.
    fixture::Package published = Package(0);
    published.settings.values["publisher"] = "Maker";
    published.settings.values["uninstall_key_name"] = "Key";
    published.flags2 = pkg::kFlags2DesktopFolderFromProduct;
    InstallSession other;
    ASSERT_EQ(LoadInto(other, published), 0);
    EXPECT_TRUE(other.installer.settings.sharedFolder.Equals("Maker"));
    EXPECT_TRUE(other.installer.settings.uninstallKeyName.Equals("Key"));
    EXPECT_TRUE(other.installer.settings.desktopFolder.Equals("Packaged"));

    InstallSession named;
    // A name set before the load wins over "Packaged" and also fills the placeholders.
    named.ProductNameA = "Given";
    named.ProductNameA.ToWide(named.ProductNameW);
    ASSERT_EQ(LoadInto(named, Package(0)), 0);
    EXPECT_TRUE(named.ProductNameA.Equals("Given"));
    EXPECT_TRUE(named.installer.settings.caption.EqualsW(reinterpret_cast<const wchar16*>(u"Given: Given")));
}

TEST(StartupSettings, TheRunningSystemsNameFillsOsInTheCaptionAndStrings) {
    fixture::Package p = Package(0);
    // The two spellings of the placeholder differ in case, and both must be replaced.
    p.settings.values["caption"] = u"<product> for <OS>";
    p.settings.strings = {{u"Installing on <os>"}};
    InstallSession session;
    ASSERT_EQ(LoadInto(session, p, "Windows 7 x64"), 0);
    const auto& settings = session.installer.settings;
    EXPECT_TRUE(settings.caption.EqualsW(reinterpret_cast<const wchar16*>(u"Packaged for Windows 7 x64")));
    EXPECT_TRUE(settings.strings.Get(0, 0).EqualsW(reinterpret_cast<const wchar16*>(u"Installing on Windows 7 x64")));
    EXPECT_TRUE(settings.strings.GetAnsi(0, 0).Equals("Installing on Windows 7 x64"));
}

}  // namespace
