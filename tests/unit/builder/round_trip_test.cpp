/*
 * Writes installers with the builder and reads them back with the runtime's package code,
 * comparing both sides value by value. ValueFor derives a TOML value and its expected stored form
 * from a key's table row, and EveryKeyManifest joins those values into one manifest. The round
 * trip runs once per variant of the [package] section: it opens the package, loads the settings,
 * rebuilds the runtime image and then walks the file records. A second test parses the same
 * manifest and looks its keys up in the key tables.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "builder/commands/build_command.h"
#include "builder/manifest/manifest.h"
#include "builder/manifest/manifest_keys.h"
#include "builder/manifest/section_keys.h"
#include "builder/writer/settings_values.h"
#include "builder_fixture.h"
#include "base/pbkdf2.h"
#include "package/package_reader.h"
#include "package/password_format.h"
#include "package/settings_fields.h"

#include <toml++/toml.h>

// What the builder writes is what the runtime's reader reads: one manifest
// sets every key to a value of its own, and every row of the format's field
// table, every list entry, every string and every file-record field is
// compared after a build and a read.

namespace {

using builder_test::FakeRuntime;
using builder_test::ScratchDir;
using pkg::FieldKind;

// Data() may be null for an empty String, and a std::string must not be built from a null pointer.
std::string Bytes(const String& s) { return std::string(s.Data() ? s.Data() : "", size_t(s.Len())); }
// Copies UTF-16 units one by one, so a surrogate pair stays two units on both sides of a
// comparison.
std::u16string Wide(const String& s) {
  std::u16string w;
  for (int i = 0; i < s.WLen(); ++i) w.push_back(char16_t(s.AtW(i)));
  return w;
}

// A TOML value for one key of the key table, distinct from its default, and
// the value the package must then carry in the key's row.
struct Generated {
  // The right-hand side as written in the manifest, including quotes or brackets.
  std::string toml;
  // Only the member that fits the key's kind is filled; the rest keep their defaults.
  FieldValue expect;
};

// Called once to write the manifest and again to check the result, so it must give the same answer
// both times. For file kinds it also writes the file into dir, with the same content on each call.
Generated ValueFor(const ManifestKey& k, const ScratchDir& dir) {
  // The field number and the key's last part make text values unique, so two swapped rows show up.
  // The key must contain a dot.
  const std::string tag = std::to_string(k.field) + "_" + (std::strchr(k.key, '.') + 1);
  Generated g;
  FieldValue& e = g.expect;
  switch (k.kind) {
    // TOML text is UTF-8 but this kind is stored in code page 1252, so the two bytes C3 A9 must
    // come back as the single byte E9.
    case KeyKind::kText: g.toml = "\"v" + tag + " caf\xC3\xA9\""; e.bytes = "v" + tag + " caf\xE9"; break;
    case KeyKind::kPath: g.toml = "\"p" + tag + "\""; e.bytes = "p" + tag; break;
    case KeyKind::kUtf8: g.toml = "\"u" + tag + " \xE4\xB8\xAD\""; e.bytes = "u" + tag + " \xE4\xB8\xAD"; break;
    case KeyKind::kWide: {
      g.toml = "\"w" + tag + " \xE4\xB8\xAD\"";
      for (char c : "w" + tag + " ") e.wide.push_back(char16_t(c));
      e.wide.push_back(u'\u4E2D');
      break;
    }
    case KeyKind::kVersion8: g.toml = "\"9.8.7\""; e.bytes = "9.8.7"; break;
    case KeyKind::kInt:
      // Takes min + 2 where the range has room and max otherwise: a range of 0 to 5 gives 2, and 0
      // to 1 gives 1.
      e.number = uint64_t(k.max > k.min + 1 ? k.min + 2 : k.max);
      g.toml = std::to_string(e.number);
      break;
    case KeyKind::kFloat: {
      // Within a bounded key's range, still told apart by the field number.
      int whole = k.max ? int(k.field % k.max) : k.field;
      g.toml = std::to_string(whole) + ".25";
      e.real = whole + 0.25;
      break;
    }
    case KeyKind::kBool: g.toml = "true"; e.number = 1; break;
    // The factor spreads the field number over three different bytes, field 10 giving 0x0A141E, so
    // exchanged colour channels would be noticed.
    case KeyKind::kColour: e.number = (k.field * 0x010203) & 0xFFFFFF; g.toml = std::to_string(e.number); break;
    case KeyKind::kEnum: {
      // The name list ends with a null name; the last real entry is used, and there must be at
      // least one.
      const EnumName* last = k.names;
      while (last[1].name) ++last;
      g.toml = std::string("\"") + last->name + "\"";
      e.number = uint64_t(last->value);
      break;
    }
    case KeyKind::kDate: g.toml = "2021-03-04T05:06:07Z"; e.time = PackageDateTime{2021, 3, 4, 5, 6, 7}; break;
    // The manifest holds the path, but the package must hold the file's content.
    case KeyKind::kFile: g.toml = "\"" + dir.Write("f" + tag, "file " + tag) + "\""; e.bytes = "file " + tag; break;
    case KeyKind::kBitmap: {
      // A 14-byte bitmap file header, then an info header that begins with its size, 0x28. The
      // package stores the bitmap without the first 14 bytes. The explicit length 4 keeps the NUL
      // bytes of the literal.
      std::string bmp = "BM" + std::string(12, '\0') + std::string("\x28\0\0\0", 4) + "pixels" + tag;
      g.toml = "\"" + dir.Write("b" + tag + ".bmp", bmp) + "\"";
      e.bytes = bmp.substr(14);
      break;
    }
    case KeyKind::kFileList:
      // No expected value is set: lists of files are checked apart from the rows, through the
      // licence and readme texts.
      g.toml = "[\"" + dir.Write("l1" + tag, "one " + tag) + "\", \"" + dir.Write("l2" + tag, "two " + tag) + "\"]";
      break;
  }
  // Firewall lines are read in their four-field form only.
  if (std::strcmp(k.row, "firewall_ports") == 0) {
    // Cuts the quotes off the generated value and puts it in the name position of port;name;1;0,
    // then quotes the whole line again.
    g.toml = "\"47000;" + g.toml.substr(1, g.toml.size() - 2) + ";1;0\"";
    e.bytes = "47000;" + e.bytes + ";1;0";
  }
  return g;
}

std::string EveryKeyManifest(const ScratchDir& dir, const std::string& package) {
  // TOML allows a table to be defined once, so keys are gathered by section first, whatever their
  // order in the key table.
  std::map<std::string, std::string> sections;
  for (int i = 0; i < kManifestKeyCount; ++i) {
    const ManifestKey& k = kManifestKeys[i];
    std::string key = k.key;
    std::string section = key.substr(0, key.find('.'));
    // The caller supplies the body of [package], since that is what differs between the runs.
    if (section == "package") continue;
    sections[section] += key.substr(key.find('.') + 1) + " = " + ValueFor(k, dir).toml + "\n";
  }
  // Must stay ahead of the generated sections; its text ends inside [flags], so a line added after
  // it would become a flag.
  std::string m = "[package]\n" + package + "\n[flags]\nmaster_product = true\nrestore_point = true\n";
  for (auto& [name, keys] : sections) m += "[" + name + "]\n" + keys;
  // Gives each list at least one entry, which the list comparison depends on. English is
  // deliberately second among the languages, so the index the reader picks is 1, not a default 0.
  // In this raw literal the \n of text 1 is an escape for the TOML parser, not for C++.
  m += R"TOML(
[strings]
languages = ["Deutsch", "English"]
1 = "line one\nline two"
[strings.Deutsch]
1 = "Zeile eins"
150 = "extra"
[[delete]]
pattern = "%InstallDir%\\*.tmp"
when = "size-at-least"
value = "10"
uninstall = true
[[association]]
extension = ".rt"
class = "RoundTrip.Doc"
description = "Round trip document"
verb = "edit"
verb_label = "Edit"
command = "notepad.exe \"%1\""
language = "Deutsch"
icon = "%InstallDir%\\doc.ico"
kind = "default-verb"
[[shortcut]]
target = "%InstallDir%\\a.exe"
name = "A \u00e9"
icon = "%InstallDir%\\a.ico"
arguments = "/x"
working_folder = "%InstallDir%"
desktop = true
start_menu = true
startup = true
folder = "%InstallDir%\\more"
show = "maximised"
permanent = true
[[uninstall_value]]
name = "Sub\\HelpLink"
kind = "number"
text = "42"
[[close]]
class = "*Demo"
title = "Demo*"
application = "Demo"
action = "terminate"
uninstall = true
[[registry]]
key = "\\HKLM\\Software\\RT"
name = "Dir"
type = "expand-string"
data = "%InstallDir%, \"quoted\""
[[firewall]]
port = 8080
name = "RT port"
protocol = "udp"
[[files]]
source = "payload/*.bin"
kind = "versioned"
label = "1.2.3.4"
attributes = ["readonly", "hidden"]
desktop_shortcut = true
shortcut_icon = "%InstallDir%\\i.ico"
arguments = "-a"
working_folder = "%InstallDir%\\w"
folder = "%CommonFiles%\\RT"
overwrite = "if-missing"
[[files]]
source = "payload/sub"
kind = "msi"
ui_level = 5
msi_remove = true
time = "none"
)TOML";
  return m;
}

// The field's kind decides which member is compared. A failed ASSERT leaves only this function, so
// the caller goes on with the next row.
void ExpectRow(const pkg::SettingsField& f, const FieldValue& want, const pkg::SettingValue& got) {
  SCOPED_TRACE(std::string("field ") + std::to_string(f.number) + " " + f.name);
  switch (f.kind) {
    case FieldKind::U8:
    case FieldKind::U16:
    case FieldKind::U32:
    case FieldKind::U64: EXPECT_EQ(got.number, want.number); break;
    case FieldKind::F64: EXPECT_EQ(got.real, want.real); break;
    case FieldKind::WZString: ASSERT_TRUE(got.text); EXPECT_EQ(Wide(*got.text), want.wide); break;
    case FieldKind::DateTime:
      ASSERT_TRUE(got.time);
      EXPECT_EQ(got.time->year, want.time.year);
      EXPECT_EQ(got.time->month, want.time.month);
      EXPECT_EQ(got.time->day, want.time.day);
      EXPECT_EQ(got.time->hour, want.time.hour);
      EXPECT_EQ(got.time->minute, want.time.minute);
      EXPECT_EQ(got.time->second, want.time.second);
      break;
    // The remaining kinds are compared as byte strings.
    default: ASSERT_TRUE(got.text); EXPECT_EQ(Bytes(*got.text), want.bytes); break;
  }
}

// The reader's list entries in the builder's member order.
std::vector<std::vector<FieldValue>> ReaderList(const pkg::PackageSettings& s, const char* name) {
  // Each helper fills one member of a FieldValue: a number, a byte string or a wide string.
  auto n = [](uint64_t v) { FieldValue f; f.number = v; return f; };
  auto t = [](const String& v) { FieldValue f; f.bytes = Bytes(v); return f; };
  auto w = [](const String& v) { FieldValue f; f.wide = Wide(v); return f; };
  std::vector<std::vector<FieldValue>> out;
  std::string list = name;
  if (list == "deletions")
    for (int i = 0; i < s.deletions.Count(); ++i) {
      const auto& d = s.deletions[i];
      out.push_back({t(d.pattern), n(d.dateCondition), t(d.date), n(d.flags)});
    }
  if (list == "associations")
    for (int i = 0; i < s.associations.Count(); ++i) {
      const auto& a = s.associations[i];
      out.push_back({n(a.kind), t(a.extension), t(a.className), t(a.description), t(a.verb), t(a.verbLabel),
                     t(a.command), w(a.language), t(a.icon)});
    }
  if (list == "shortcuts")
    for (int i = 0; i < s.shortcuts.Count(); ++i) {
      const auto& e = s.shortcuts[i];
      out.push_back({t(e.target), t(e.name), t(e.icon), t(e.arguments), t(e.workingFolder), n(e.desktop),
                     n(e.startMenu), n(e.startup), t(e.otherFolder), n(e.showMode), n(e.permanent)});
    }
  if (list == "uninstall_values")
    for (int i = 0; i < s.uninstallValues.Count(); ++i) {
      const auto& v = s.uninstallValues[i];
      out.push_back({t(v.name), n(v.kind), t(v.text)});
    }
  if (list == "closing_rules")
    for (int i = 0; i < s.closingRules.Count(); ++i) {
      const auto& r = s.closingRules[i];
      out.push_back({t(r.classPattern), t(r.titlePattern), t(r.application), n(r.kind), n(r.passMask)});
    }
  return out;
}

// The parameter is the text placed under [package].
class RoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(RoundTrip, EverySettingAndRecordReadsBackAsWritten) {
  // The directory is named by the parameter's length, so two parameters of equal length would get
  // the same name.
  ScratchDir dir("roundtrip" + std::to_string(std::string(GetParam()).size()));
  dir.Write("payload/a.bin", "alpha");
  // An empty file checks that a record without content does not disturb the one after it.
  dir.Write("payload/b.bin", "");
  // At 70000 bytes the content is longer than a 16-bit length could express.
  dir.Write("payload/sub/setup.msi", std::string(70000, 'm'));
  BuildPlan plan = LoadManifestText(EveryKeyManifest(dir, GetParam()), (dir.path() / "rt.toml").string());
  PackageStats stats;
  const std::string exe = MakeInstaller(plan, FakeRuntime(), &stats);

  const auto* data = reinterpret_cast<const uint8_t*>(exe.data());
  pkg::MemoryByteSource source(data, exe.size());
  pkg::FileBytesMapper mapper(data, exe.size());
  pkg::SetupPackage package;
  // The calls build on one another: the opened package is needed for the settings, and both are
  // needed for the image and the data area. A result of 0 is success.
  ASSERT_EQ(pkg::OpenPackage(source, mapper, package), 0);
  EXPECT_EQ(package.header.productFlags2, plan.options.productFlags2);
  pkg::PackageSettings read;
  ASSERT_EQ(pkg::LoadSettings(package, read), 0);
  pkg::RuntimeImage image;
  ASSERT_EQ(pkg::BuildRuntimeImage(package, read, image), 0);  // the image checksum holds
  // The uninstaller image is the runtime again, up to the alignment padding.
  const std::string runtime = FakeRuntime(), stripped = Bytes(image.bytes);
  ASSERT_GE(stripped.size(), runtime.size());
  EXPECT_TRUE(stripped.substr(0, runtime.size()) == runtime);
  EXPECT_EQ(stripped.find_first_not_of('\0', runtime.size()), std::string::npos);

  // Every key of the manifest lands in its own row.
  for (int i = 0; i < kManifestKeyCount; ++i) {
    const ManifestKey& k = kManifestKeys[i];
    // File lists have no single value to compare, and the package keys steer the build instead of
    // filling a settings row.
    if (k.kind == KeyKind::kFileList || std::strncmp(k.key, "package.", 8) == 0) continue;
    const pkg::SettingsField* f = pkg::FindSettingsField(k.row);
    ASSERT_TRUE(f) << k.key;
    pkg::SettingValue got;
    ASSERT_TRUE(pkg::GetSettingValue(read, k.row, got)) << k.key;
    SCOPED_TRACE(k.key);
    // Entries from the tables are appended to the raw text after a line break, each ending in one.
    // In the registry record the data is quoted because of its comma, and the quotes inside it are
    // doubled.
    FieldValue expect = ValueFor(k, dir).expect;
    // The [[registry]] and [[firewall]] entries follow the raw text.
    if (std::strcmp(k.row, "registry2_text") == 0)
      expect.bytes += "\r\n\\HKLM\\Software\\RT,Dir,2,\"%InstallDir%, \"\"quoted\"\"\",0,1\r\n";
    if (std::strcmp(k.row, "firewall_ports") == 0) expect.bytes += "\r\n8080;RT port;2;0\r\n";
    // The password lands as a salted hash of what the manifest says.
    if (std::strcmp(k.row, "password") == 0) {
      // The stored hash depends on its salt, so it cannot be compared with a fixed value. The key
      // is derived again from the typed password with the stored salt and iteration count, and
      // must match.
      ASSERT_TRUE(got.text);
      pkg::PasswordHash hash;
      ASSERT_TRUE(pkg::ParsePasswordHash(*got.text, hash));
      String key, typed(expect.bytes.data(), int(expect.bytes.size()));
      ASSERT_TRUE(DerivePbkdf2Sha256(typed, hash.salt, hash.iterations, pkg::kPasswordKeyBytes, key));
      EXPECT_TRUE(pkg::ConstantTimeEqual(key, hash.key));
      continue;
    }
    ExpectRow(*f, expect, got);
  }

  // A second pass over the format's own table, which also reaches rows that no manifest key names.
  // SettingsRows has to return its values in the order of that table, as both are read with the
  // same index.
  const std::vector<FieldValue> rows = SettingsRows(plan.settings);
  for (size_t i = 0; i < pkg::kSettingsFieldRows; ++i) {
    const pkg::SettingsField& f = pkg::kSettingsFields[i];
    // A row added to the format without a binding in the builder fails here.
    EXPECT_TRUE(HasSettingsBinding(f.name)) << f.name;
    pkg::SettingValue got;
    // Lists have no single value and go to the branch below.
    if (pkg::GetSettingValue(read, f.name, got)) {
      ExpectRow(f, rows[i], got);
    } else if (f.kind == FieldKind::CountedList || f.kind == FieldKind::SentinelList) {
      SCOPED_TRACE(f.name);
      auto list = ReaderList(read, f.name);
      ASSERT_EQ(list.size(), rows[i].elements.size());
      // Two empty lists would compare as equal and prove nothing, so the manifest must fill each
      // one.
      ASSERT_FALSE(list.empty());
      for (size_t e = 0; e < list.size(); ++e)
        for (size_t m = 0; m < f.memberCount; ++m) {
          // Comparing all three members needs no knowledge of the member's type, as those not used
          // hold the same default on both sides.
          EXPECT_EQ(list[e][m].number, rows[i].elements[e][m].number) << m;
          EXPECT_EQ(list[e][m].bytes, rows[i].elements[e][m].bytes) << m;
          EXPECT_EQ(list[e][m].wide, rows[i].elements[e][m].wide) << m;
        }
    }
  }
  // ValueFor gives a file list two files, so two texts are expected, in manifest order.
  ASSERT_EQ(read.licenceTexts.Count(), 2);
  EXPECT_EQ(Bytes(read.licenceTexts[1]), plan.settings.licences[1]);
  ASSERT_EQ(read.readmeTexts.Count(), 2);
  EXPECT_EQ(Bytes(read.readmeTexts[0]), plan.settings.readmes[0]);

  const pkg::StringTable& t = read.strings;
  ASSERT_EQ(size_t(t.LanguageCount()), plan.settings.languages.size());
  ASSERT_EQ(size_t(t.StringCount()), plan.settings.strings.size());
  EXPECT_EQ(read.languageIndex, 1);  // "English" is second
  for (int l = 0; l < t.LanguageCount(); ++l) EXPECT_EQ(Wide(t.LanguageName(l)), plan.settings.languages[l]);
  for (int n = 0; n < t.StringCount(); ++n)
    for (int l = 0; l < t.LanguageCount(); ++l)
      EXPECT_EQ(Wide(t.Raw(n, l)), plan.settings.strings[n][l]) << n << "/" << l;
  // The line feed in the manifest is stored as a carriage return and line feed. German has its own
  // text 1, so the shared one is seen at language 1, English.
  EXPECT_EQ(Wide(t.Raw(1, 1)), u"line one\r\nline two");

  pkg::DataArea area;
  ASSERT_EQ(pkg::OpenDataArea(package, read, area), 0);
  // Two .bin files and the msi from payload/sub.
  ASSERT_EQ(plan.files.size(), 3u);
  for (const FileEntry& want : plan.files) {
    SCOPED_TRACE(want.name);
    pkg::FileRecord r;
    // Records can only be read forward, and they come in the order of the plan's files.
    ASSERT_EQ(area.Next(r), 0);
    EXPECT_EQ(Bytes(r.name), want.name);
    EXPECT_EQ(r.kind, want.kind);
    EXPECT_EQ(r.flags, want.flags);
    EXPECT_EQ(r.attributes, want.attributes);
    EXPECT_EQ(r.time.year, want.time.year);
    EXPECT_EQ(r.time.month, want.time.month);
    EXPECT_EQ(r.time.day, want.time.day);
    EXPECT_EQ(r.time.hour, want.time.hour);
    EXPECT_EQ(r.time.minute, want.time.minute);
    EXPECT_EQ(r.time.second, want.time.second);
    EXPECT_EQ(Bytes(r.label), want.label);
    EXPECT_EQ(Bytes(r.shortcutIcon), want.shortcutIcon);
    EXPECT_EQ(Bytes(r.arguments), want.arguments);
    EXPECT_EQ(Bytes(r.subfolder), want.subfolder);
    EXPECT_EQ(Bytes(r.workingFolder), want.workingFolder);
    EXPECT_EQ(r.uiLevel, want.uiLevel);
    // The source is read again from disk, so the content is compared with the original and not
    // with a copy held by the plan.
    std::ifstream in(want.sourcePath, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.content), r.contentSize), content);
  }
  // A record too many would otherwise pass unnoticed.
  EXPECT_TRUE(area.AtEnd());
}

// The reference and the editor schema come from the key tables: every list
// and build key the full manifest uses must stand in them, or an editor would
// mark a key the builder takes as unknown.
TEST(KeyTables, EveryListAndBuildKeyOfTheFullManifestIsInTheTable) {
  ScratchDir dir("keytables");
  dir.Write("payload/a.bin", "alpha");
  const std::string text = EveryKeyManifest(dir, "level = \"max\"\ncompression = true\nprotection = \"mask\"\n");
  // Parsed with the TOML library alone, since only the key names matter; the sources listed in it
  // need not all exist.
  const toml::table root = toml::parse(text);
  auto known = [](const std::string& key) {
    // Build and list keys are searched for first, then the table of settings keys; standing in
    // either one is enough.
    for (int i = 0; i < kSectionKeyCount; ++i)
      if (key == kSectionKeys[i].key) return true;
    return FindManifestKey(key.c_str()) != nullptr;
  };
  int checked = 0;
  for (const char* section : {"package", "files", "delete", "association", "shortcut", "uninstall_value", "close",
                              "registry", "firewall"}) {
    const toml::node* node = root.get(section);
    ASSERT_NE(node, nullptr) << section;
    std::vector<const toml::table*> tables;
    // A [[...]] list is an array of tables and [package] is a single table; both become a list of
    // tables, so one loop checks them.
    if (const toml::array* entries = node->as_array())
      for (const toml::node& entry : *entries) tables.push_back(entry.as_table());
    else
      tables.push_back(node->as_table());
    for (const toml::table* t : tables)
      for (auto&& [key, value] : *t) {
        // The name is looked up without an entry index, as in files.source.
        EXPECT_TRUE(known(std::string(section) + "." + std::string(key.str()))) << section << "." << key.str();
        ++checked;
      }
  }
  // Guards against passing with little or nothing looked at.
  EXPECT_GT(checked, 40);
}

// Covers the defaults, data read from the file, the two named levels, and a cipher with
// compression off.
INSTANTIATE_TEST_SUITE_P(
    Protections, RoundTrip,
    ::testing::Values("", "data_from_file = true\n", "level = \"max\"\n", "level = \"fast\"\n",
                      "protection = \"cipher\"\ncipher_key = \"8899aabbccddeeff\"\ncompression = false\n"));

}  // namespace
