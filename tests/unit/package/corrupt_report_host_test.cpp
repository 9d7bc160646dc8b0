#include <gtest/gtest.h>

#include <cstdlib>

#include "base/memory.h"
#include "package/installer_package.h"
#include "package_fixture.h"

// Host only: the fatal display of the Windows tree is a message box.
namespace {

using fixture::Bytes;
using fixture::Value;

fixture::Package SmallPackage() {
    fixture::Package p;
    p.settings.values["product_name"] = "Demo";
    fixture::File f;
    f.content = "content";
    p.files.push_back(f);
    return p;
}

// The fatal path: the built-in text before the string table is read, the
// package's string 13 (only its "%d" filled) after.
TEST(InstallerPackageDeath, CorruptReportInBuiltInAndPackageWords) {
    auto load = [](const fixture::Package& p) {
        Bytes file = fixture::BuildInstaller(p);
        pkg::MemoryByteSource source(file.data(), file.size());
        pkg::FileBytesMapper mapper(file.data(), file.size());
        static pkg::InstallerPackage installer;
        InstallDefaultFatalDisplays("reader test");
        pkg::LoadInstallerPackage(installer, source, mapper, nullptr);
        std::exit(0);
    };
    fixture::Package p = SmallPackage();
    p.settings.strings.assign(14, {u""});
    p.settings.strings[13] = {u"Damaged %s %d (%d)"};
    p.settings.values["min_step_time"] = 10000;
    EXPECT_EXIT(load(p), testing::ExitedWithCode(1), "This installation program is corrupt.*Error code: 19");
    p.settings.values["min_step_time"] = 0;
    p.settings.values["end_mark"] = Value(uint64_t(1));
    EXPECT_EXIT(load(p), testing::ExitedWithCode(1), "Damaged %s 32 \\(32\\)");
    p.version = "30.1";
    EXPECT_EXIT(load(p), testing::ExitedWithCode(1),
                "The installer version \\(31.0.6\\) does not match the version of Keelhold Setup \\(30.1\\)");
}

}  // namespace
