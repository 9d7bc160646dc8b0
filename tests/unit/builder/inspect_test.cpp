/*
 * Builds installers in memory from small manifests and the fake runtime, then reads them back
 * through the inspector as JSON and as text. The first test compares the output with the table of
 * settings fields and then damages the package; the second makes sure a password shows up in
 * neither the installer nor the reports.
 */
#include <gtest/gtest.h>

#include <string>

#include "builder/commands/build_command.h"
#include "builder/commands/inspect_command.h"
#include "builder/manifest/manifest.h"
#include "builder/pe/pe_image.h"
#include "builder_fixture.h"
#include "package/format.h"
#include "package/settings_fields.h"

namespace {

using builder_test::FakeRuntime;
using builder_test::ScratchDir;

TEST(Inspect, ShowsEverySettingTheStringsAndTheRecords) {
  ScratchDir dir("inspect");
  dir.Write("app/docs/read me.txt", "hello");
  BuildPlan plan = LoadManifestText(
      "[product]\nname = \"Demo\"\n[window]\ncopyright_position = \"top-left\"\n"
      "[[files]]\nsource = \"app\"\n",
      (dir.path() / "m.toml").string());
  PackageStats stats;
  const std::string exe = MakeInstaller(plan, FakeRuntime(), &stats);
  std::string json, text, error;
  ASSERT_TRUE(InspectInstaller(exe, true, &json, &error)) << error;
  ASSERT_TRUE(InspectInstaller(exe, false, &text, &error)) << error;
  // Walking the table itself means that a newly added setting is checked without a change here.
  for (size_t i = 0; i < pkg::kSettingsFieldRows; ++i) {
    const pkg::SettingsField& f = pkg::kSettingsFields[i];
    // Rows gated off in this package: the master product (its flag is clear)
    // and the picture's transparent index (no picture).
    if (f.number == 41 || std::string(f.name) == "bitmap_tpi" || f.kind == pkg::FieldKind::EndMark) continue;
    // These two kinds are not looked up by field name; the languages and a sample string are
    // checked after the loop.
    if (f.kind == pkg::FieldKind::LanguageNames || f.kind == pkg::FieldKind::StringTable) continue;
    EXPECT_NE(json.find(std::string("\"") + f.name + "\":"), std::string::npos) << f.name;
    // A text report puts a value on the same line after " =" or, for longer content, on the lines
    // below "name:".
    EXPECT_TRUE(text.find(std::string(f.name) + " =") != std::string::npos ||
                text.find(std::string(f.name) + ":\n") != std::string::npos)
        << f.name;
  }
  EXPECT_NE(json.find("\"languages\":[\"English\"]"), std::string::npos);
  // JSON escapes the backslash of the stored path, so it appears doubled here and single in the
  // text report.
  EXPECT_NE(json.find("\"name\":\"docs\\\\read me.txt\""), std::string::npos);
  EXPECT_NE(text.find("name = \"docs\\read me.txt\""), std::string::npos);
  EXPECT_NE(text.find("English = \"&Cancel\""), std::string::npos);  // string 49
  EXPECT_EQ(json.back(), '\n');

  // A damaged package is reported, never shown half.
  std::string broken = exe;
  const size_t setup = SetupSectionOffset(FakeRuntime(), InspectRuntime(FakeRuntime()));
  // The package starts at the setup offset and stores its own length, so their sum is the end of
  // the package within the file.
  const size_t packageEnd = setup + pkg::LoadU32(reinterpret_cast<const uint8_t*>(exe.data()) + setup + pkg::kOffPackageLength);
  // XOR with a nonzero mask changes the byte whatever its value was.
  broken[packageEnd - 10] ^= 0x55;  // in the last chunk
  std::string report;
  EXPECT_FALSE(InspectInstaller(broken, true, &report, &error));
  EXPECT_NE(error.find("code"), std::string::npos) << error;
  // A bare runtime is a valid image without a package and needs its own message.
  EXPECT_FALSE(InspectInstaller(FakeRuntime(), false, &report, &error));
  EXPECT_NE(error.find("not an installer"), std::string::npos) << error;
}

TEST(Inspect, NeverPrintsThePassword) {
  ScratchDir dir("inspect-password");
  dir.Write("app/a.txt", "a");
  BuildPlan plan = LoadManifestText(
      "[product]\nname = \"Demo\"\n[install]\npassword = \"Hush123\"\n[[files]]\nsource = \"app\"\n",
      (dir.path() / "m.toml").string());
  PackageStats stats;
  const std::string exe = MakeInstaller(plan, FakeRuntime(), &stats);
  EXPECT_EQ(exe.find("Hush123"), std::string::npos);
  for (bool asJson : {true, false}) {
    std::string out, error;
    ASSERT_TRUE(InspectInstaller(exe, asJson, &out, &error)) << error;
    EXPECT_EQ(out.find("Hush123"), std::string::npos);
    // The name of the hashing scheme must stay out as well; the report only says that a password
    // is set.
    EXPECT_EQ(out.find("pbkdf2"), std::string::npos);
    EXPECT_NE(out.find("(hashed)"), std::string::npos);
  }
}

}  // namespace
