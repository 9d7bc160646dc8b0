/*
 * Feeds manifest text to LoadManifestText and checks what comes back, either a BuildPlan or a
 * ManifestError. Two tests walk tables of small manifests, one case a row, and read the error's
 * text for the place and key it names. The others compare a plan's settings, file entries and
 * warnings with exact values, down to flag bits and code page bytes. The text is passed in memory,
 * while the path given with it supplies the prefix of messages and lies in a ScratchDir, where the
 * files that a source key names are written first.
 */
#include <gtest/gtest.h>

#include <string>

#include "builder/manifest/manifest.h"
#include "builder_fixture.h"

namespace {

using builder_test::ScratchDir;

// The where part is matched as a prefix: ":4:" pins the line, ":3:2" also the start of the column,
// and a lone ":" accepts a message with or without a line number. Syntax mistakes belong to no
// key, so their rows expect the word syntax in that place.
struct BadManifest {
  // Being a plain C string, a row's text ends at its first NUL; other control characters, such as
  // \x01, can stand in it.
  const char* text;
  const char* where;  // "file:line" the message must start with
  // Entries of a list carry an index from zero, so files[1].source is the source of the second
  // [[files]] table.
  const char* key;    // the key it must name
};

// Each row is a mistake a publisher can make; the message must point at it.
const BadManifest kBadManifests[] = {
    {"[product]\nname = \"A\"\nversion = 3\n", ":3:", "product.version"},
    {"[product]\nname = \"A\"\nnmae = \"B\"\n", ":3:", "product.nmae"},
    {"[product]\nversion = \"1\"\n", ":", "product.name"},
    {"[product]\nname = \"A\"\nbitness = \"128\"\n", ":3:", "product.bitness"},
    {"[product]\nname = \"A\"\n[window]\npicture_size = 101\n", ":4:", "window.picture_size"},
    {"[product]\nname = \"A\"\n[window]\ntitle_size = 2000\n", ":4:", "window.title_size"},
    {"[product]\nname = \"A\"\n[window]\ncopyright_size = -1.5\n", ":4:", "window.copyright_size"},
    {"[product]\nname = \"A\"\n[window]\ntitle_size = nan\n", ":4:", "window.title_size"},
    {"[product]\nname = \"A\"\n[uninstall]\nfile_name = \"\"\n", ":4:", "uninstall.file_name"},
    {"[product]\nname = \"A\"\n[uninstall]\nfile_name = '..\\..\\windows\\x.exe'\n", ":4:", "uninstall.file_name"},
    {"[product]\nname = \"A\"\n[uninstall]\nfile_name = \"NUL.exe\"\n", ":4:", "uninstall.file_name"},
    {"[product]\nname = \"A\"\n[window]\ntop_colour = \"blue\"\n", ":4:", "window.top_colour"},
    {"[product]\nname = \"A\"\n[flags]\nno_such_flag = true\n", ":4:", "flags.no_such_flag"},
    {"[product]\nname = \"A\"\n\n[[files]]\nsource = \"missing\"\n", ":5:", "files[0].source"},
    {"[product]\nname = \"A\"\n\n[[files]]\nsource = \"f.txt\"\nkind = 3\n", ":6:", "files[0].kind"},
    {"[product]\nname = \"A\"\n\n[[files]]\nsource = \"f.txt\"\novrwrite = \"never\"\n", ":6:", "files[0].ovrwrite"},
    {"[product]\nname = \"A\"\n\n[[files]]\nsource = \"f.txt\"\n\n[[files]]\nsource = \"*.txt\"\n", ":8:", "files[1].source"},
    {"[product]\nname = \"A\"\n[package]\nprotection = \"cipher\"\ncipher_key = \"12\"\n", ":5:", "package.cipher_key"},
    {"[product]\nname = \"A\"\n[strings]\nlanguages = [\"English\"]\n[strings.Deutsch]\n1 = \"x\"\n", ":5:", "strings.Deutsch"},
    {"[product]\nname = \"\xE2\x82\xAC\xE4\xB8\xAD\"\n", ":2:", "product.name"},  // CJK is not in code page 1252
    {"[product]\nname = \"A\"\n[install]\npassword = \"" "0123456789012345678901234567890123456789012345678901234567890123456789" "\"\n", ":", "install.password"},
    {"[product]\nname = \"A\"\n[package]\nprotection = \"cipher\"\ncipher_key = \"0011223344556677\"\ndata_from_file = true\n", ":6:", "package.data_from_file"},
    {"[product]\nname = \"A\"\n[pages]\nlicences = [\"missing.txt\"]\n", ":4:", "pages.licences"},
    {"[product]\nname = \"A\"\n[window]\npicture = \"f.txt\"\n", ":4:", "window.picture"},
    {"[product\nname = \"A\"\n", ":1:", "syntax"},
    {"[product]\nname = \"A\"\n\n[[files]]\nsource = \"f.txt\"\ndestination = \"..\\\\up\"\n", ":5:", "files[0].destination"},
    {"[product]\nname = \"A\"\n\n[[files]]\nsource = \"f.txt\"\ndestination = \"NUL\"\n", ":5:", "files[0].destination"},
    // Header names the TOML library would take on trust.
    {"[product]\nname = \"A\"\n[#x]\n", ":3:2", "syntax"},
    {"[product]\nname = \"A\"\n  [[ =files]]\n", ":3:6", "syntax"},
    {"[product]\nname = \"A\"\n[[\nfiles]]\n", ":3:3", "syntax"},
    {"[product]\nname = \"A\"\n[\xC3\xA9]\n", ":3:2", "syntax"},
    {"[product]\nname = \"A\" \xEF\xBB\xBE\n", ":2:12", "syntax"},
    {"[product]\nname = \"A\"\n\xC2\xA1x = 1\n", ":3:1", "syntax"},
    {"[product]\nname = \"A\"\nx = 9\"\x01\n", ":3:7", "syntax"},           // a control character
    {"[product]\nname = \"A\"\nx = 9\"\xC2\xA1" "ce\n", ":3:7", "syntax"},    // unclosed: no string around it
    {"[product]\nname = \"A\"\n\n[[files]]\nsource = [}\n", ":5:11", "syntax"},
    {"[product]\nname = \"A\"\n[crash]\nendpoint = \"ftp://x/\"\n", ":4:", "crash.endpoint"},
    {"[product]\nname = \"A\"\n[package]\nlevel = \"huge\"\n", ":4:", "package.level"},
    {"[product]\nname = \"A\"\n[package]\nlevel = 12\n", ":4:", "package.level"},
    {"[product]\nname = \"A\"\n[package]\ncompression_level = 5\nlevel = \"max\"\n", ":5:", "package.level"},
    {"[product]\nname = \"A\"\n\n[[registry]]\nkey = \"\\\\HKCU\\\\S\"\nname = \"v\"\ndata = \"\xE4\xB8\xAD\"\n", ":7:", "registry[0].data"},
    {"[product]\nname = \"A\"\n\n[[registry]]\nkey = \"\\\\HKCU\\\\S\"\ntype = \"multi-string\"\ndata = [\"a\", \"\"]\n", ":", "registry[0].data"},
    // Product keys the uninstaller would delete with other vendors' keys in them.
    {"[product]\nname = \"A\"\nregistry_key = \"Policies\"\n", ":", "product.registry_key"},
    {"[product]\nname = \"A\"\nregistry_key = \"microsoft\\\\Windows\\\\App\"\n", ":", "product.registry_key"},
    {"[product]\nname = \"A\"\nregistry_key = \"\\\\Wow6432Node\\\\Maker\"\n", ":", "product.registry_key"},
    {"[product]\nname = \"A\"\nregistry_key = \"Classes \"\n", ":", "product.registry_key"},
    {"[product]\nname = \"A\"\n\n[[shortcut]]\ntarget = \"%InstallDir%\\\\a.exe\"\nname = \"A\"\n", ":4:", "shortcut[0].desktop"},
    // Read only late in the run, they would end it after files were written.
    {"[product]\nname = \"A\"\n[install]\nfirewall_text = \"8080;Web;1\"\n", ":", "install.firewall_text"},
    {"[product]\nname = \"A\"\n\n[[firewall]]\nport = 8080\nname = \"Web;x\"\n", ":", "firewall[0].name"},
    // Read only when the uninstaller runs, it would end every uninstallation.
    {"[product]\nname = \"A\"\n\n[[delete]]\npattern = \"*.old\"\nwhen = \"time-from\"\nvalue = \"soon\"\nuninstall = true\n", ":", "delete[0].value"},
};

// Each row must throw; a row that loads is a failure of its own. The prefix and the key are
// checked separately, so the wording after the key can change without touching the table.
TEST(ManifestErrors, NameFileLineAndKey) {
  ScratchDir dir("errors");
  // Rows that name f.txt need it to exist, or they would fail for a missing source instead of the
  // mistake they are about.
  dir.Write("f.txt", "x");
  // No setup.toml is written. Its path only has to lie in the scratch directory, so that relative
  // sources such as f.txt are found there, and to reappear at the start of the messages.
  const std::string manifest = (dir.path() / "setup.toml").string();
  for (const BadManifest& bad : kBadManifests) {
    // Puts the manifest of the current row into the failure output, since the checks below are the
    // same lines for all rows.
    SCOPED_TRACE(bad.text);
    try {
      LoadManifestText(bad.text, manifest);
      // Records the failure without leaving the loop, so the remaining rows still run.
      ADD_FAILURE() << "accepted";
    } catch (const ManifestError& e) {
      std::string m = e.what();
      // With a start position of 0, rfind can match at the front or not at all, which makes this a
      // starts-with test that does not scan the message.
      EXPECT_EQ(m.rfind(manifest + bad.where, 0), 0u) << m;
      // The colons on both sides keep a key from matching inside a longer one: product.name must
      // stand alone between ": " and ": ".
      EXPECT_NE(m.find(std::string(": ") + bad.key + ": "), std::string::npos) << m;
    }
  }
}

// Brackets in strings, comments and array values are not headers.
TEST(Manifest, BracketsOutsideHeadersAreNotChecked) {
  // The text holds bracketed sequences that would be refused as headers, placed in a comment, a
  // basic string, a literal multi-line string and a basic multi-line string. The last one also has
  // an escaped quote just before its closing quotes, so a scan that missed the escape would lose
  // track of where the string ends. The quoted header ["install"] is a real one and must pass.
  ScratchDir dir("brackets");
  BuildPlan plan = LoadManifestText(
      "# [#comment]\n[product]\nname = \"A [#1]\"\nversion = '''\n[#]\n'''\n"
      "# \xC3\xA9 [\xC3\xA9]\n[\"install\"]\ndirectory = \"C:\\\\x\\\\[=]\"\n[batches]\npre_install = \"\"\"\n[ = ]\\\"\"\"\"\"\n",
      (dir.path() / "m.toml").string());
  // Arriving here means nothing was thrown; the value shows that the brackets and the hash sign
  // also stayed part of the name.
  EXPECT_EQ(plan.settings.productName, "A [#1]");
}

// Checks the defaults: two product keys and one source must be enough for settings, strings, flags
// and file entries to be filled in.
TEST(Manifest, TenLinesMakeACompletePlan) {
  ScratchDir dir("minimal");
  dir.Write("app/bin/app.exe", "MZ");
  dir.Write("app/readme.txt", "hello");
  BuildPlan plan = LoadManifestText(
      "[product]\nname = \"Demo\"\nversion = \"1.0\"\n[[files]]\nsource = \"app\"\n",
      (dir.path() / "m.toml").string());
  const PackageSettings& s = plan.settings;
  EXPECT_EQ(s.productName, "Demo");
  // The manifest sets no taskbar text, so the product name stands in for it.
  EXPECT_EQ(s.taskbarText, "Demo");
  ASSERT_EQ(s.languages.size(), 1u);
  EXPECT_EQ(s.languages[0], u"English");
  // The table is indexed by string number, so 107 rows are needed before number 106, the highest
  // one looked up below, may be read.
  ASSERT_GE(s.strings.size(), 107u);
  // A sample from across the built-in table; the second index 0 is the first and only language,
  // English.
  for (int number : {0, 1, 13, 21, 48, 49, 55, 65, 79, 80, 98, 100, 101, 106})
    EXPECT_FALSE(s.strings[number][0].empty()) << number;
  // String 13 is used as a format, so its placeholder has to survive in the stored text.
  EXPECT_NE(s.strings[13][0].find(u"%d"), std::u16string::npos);
  EXPECT_TRUE(s.productFlags & 0x4);           // uninstaller
  EXPECT_TRUE(s.productFlags & 0x20);          // compressed chunks
  EXPECT_TRUE(plan.options.productFlags2 & 0x20);  // uninstaller image
  ASSERT_EQ(plan.files.size(), 2u);
  // Sorted by path, backslashes, the source's modification time.
  EXPECT_EQ(plan.files[0].name, "bin\\app.exe");
  // Names are relative to the source directory: app/readme.txt loses its "app" and app/bin/app.exe
  // becomes bin\app.exe.
  EXPECT_EQ(plan.files[1].name, "readme.txt");
  // The file was written a moment ago, so its exact time is not known here; a month other than 0
  // shows that a date was filled in.
  EXPECT_NE(plan.files[0].time.month, 0);
  // The value is -1 when the manifest lists no attributes; an explicit list gives a bit mask, such
  // as 0x3 in the record test below.
  EXPECT_EQ(plan.files[0].attributes, -1);
  EXPECT_TRUE(plan.warnings.empty());
}

// The flag is honoured, not refused: the plan has the bit set and carries a warning for the
// publisher beside it.
TEST(Manifest, DirectoryRightsAreBuiltWithAWarning) {
  ScratchDir dir("rights");
  dir.Write("app/app.exe", "MZ");
  std::string manifest = (dir.path() / "m.toml").string();
  BuildPlan plan = LoadManifestText(
      "[product]\nname = \"Demo\"\n[flags]\ngrant_directory_rights = true\n[[files]]\nsource = \"app\"\n", manifest);
  // This is bit 50, so the flags have to be held in 64 bits and the constant needs its ull suffix.
  EXPECT_TRUE(plan.settings.productFlags & 0x0004000000000000ull);
  // Fatal on purpose, because the next line reads warnings[0].
  ASSERT_EQ(plan.warnings.size(), 1u);
  // The path is followed directly by the key, with no line number, unlike most rows of the error
  // table.
  EXPECT_EQ(plan.warnings[0].rfind(manifest + ": flags.grant_directory_rights: every user", 0), 0u) << plan.warnings[0];
}

// The runtime reads value data in code page 1252 and key paths and names as
// UTF-8; a multi-string's items are joined with "\0".
TEST(Manifest, RegistryEntriesBecomeTheRecordsTheRuntimeReads) {
  // Three entries cover the forms a record can take: a key alone, a plain value whose name needs
  // quoting, and a multi-string.
  ScratchDir dir("registry");
  BuildPlan plan = LoadManifestText(
      "[product]\nname = \"Demo\"\n"
      "[[registry]]\nkey = \"\\\\HKLM\\\\Software\\\\D\\u00e9mo\"\n"
      "[[registry]]\nkey = \"\\\\HKAU\\\\Software\\\\D\"\nname = \"a, b\"\ndata = \"caf\\u00e9\"\nremove = false\n"
      "[[registry]]\nkey = \"\\\\HKLM\\\\Software\\\\D\"\nname = \"M\"\ntype = \"multi-string\"\n"
      "data = [\"one\", \"%InstallDir%\"]\nuninstall_only = true\n",
      (dir.path() / "m.toml").string());
  // A record reads key, name, type, data, uninstall_only, remove. The first has a key only and
  // stops there. The second quotes "a, b" because of its comma, has type 1 and ends in 0,0 since
  // remove is false. The third has type 7 and ends in 1,1, as remove is on unless switched off.
  // The \0 between its items is a backslash and a digit, not a NUL byte.
  EXPECT_EQ(plan.settings.registryEntries,
            "\\HKLM\\Software\\D\xC3\xA9mo\r\n"
            "\\HKAU\\Software\\D,\"a, b\",1,caf\xE9,0,0\r\n"
            "\\HKLM\\Software\\D,M,7,one\\0%InstallDir%,1,1\r\n");
}

// Uses three [[files]] tables to reach the fields a plain source leaves at their defaults. Entries
// come out in the order of the tables, and sorted by path within one table.
TEST(Manifest, FileEntriesCarryEveryRecordField) {
  ScratchDir dir("records");
  dir.Write("fonts/Demo Sans.ttf", "font");
  dir.Write("lib/x/a.dll", "a");
  dir.Write("lib/y.dll", "b");
  dir.Write("lib/skip.pdb", "c");
  dir.Write("pkg.msi", "msi");
  BuildPlan plan = LoadManifestText(R"TOML(
[product]
name = "Demo"
[[files]]
source = "fonts/*.ttf"
kind = "font"
label = "Demo Sans (TrueType)"
overwrite = "unless-newer"
permanent = true
[[files]]
source = "lib/**/*.dll"
folder = "%CommonFiles%\\Demo"
attributes = ["readonly", "hidden"]
time = 2024-05-01T12:30:15+02:00
desktop_shortcut = true
shortcut_icon = "%InstallDir%\\demo.ico"
arguments = "/quiet"
working_folder = "%InstallDir%"
[[files]]
source = "pkg.msi"
kind = "msi"
ui_level = 3
msi_remove = true
uninstall_folder = true
destination = "setup"
)TOML", (dir.path() / "m.toml").string());
  // One font, two libraries and one msi; lib/skip.pdb is in the tree but does not match the *.dll
  // pattern.
  ASSERT_EQ(plan.files.size(), 4u);
  const FileEntry& font = plan.files[0];
  EXPECT_EQ(font.kind, 4u);
  // One bit comes from the overwrite rule and the other from permanent; nothing else in that table
  // sets a flag.
  EXPECT_EQ(font.flags, 0x10u | 0x20u);
  EXPECT_EQ(font.label, "Demo Sans (TrueType)");
  const FileEntry& a = plan.files[1];
  EXPECT_EQ(a.name, "x\\a.dll");
  // The part of the path that ** matched is kept: lib/x/a.dll gives x\, appended to the folder
  // with a closing backslash.
  EXPECT_EQ(a.subfolder, "%CommonFiles%\\Demo\\x\\");
  // Read-only is 1 and hidden is 2 in the Windows attribute bits, which together make 3.
  EXPECT_EQ(a.attributes, 0x3);
  EXPECT_EQ(a.flags, 0x1u);
  // Times are stored in UTC: 12:30:15 at an offset of +02:00 is 10:30:15.
  EXPECT_EQ(a.time, (PackageDateTime{2024, 5, 1, 10, 30, 15}));
  EXPECT_EQ(a.shortcutIcon, "%InstallDir%\\demo.ico");
  EXPECT_EQ(a.arguments, "/quiet");
  // The ** also matches no directory at all, so lib/y.dll is found and lands in the folder itself.
  EXPECT_EQ(plan.files[2].subfolder, "%CommonFiles%\\Demo\\");
  const FileEntry& msi = plan.files[3];
  EXPECT_EQ(msi.kind, 11u);
  EXPECT_EQ(msi.uiLevel, 3);
  // Both bits come from msi_remove and uninstall_folder, one each.
  EXPECT_EQ(msi.flags, 0x80u | 0x40u);
  // The destination is put in front of the file's name, with a backslash between them.
  EXPECT_EQ(msi.name, "setup\\pkg.msi");
}

TEST(Manifest, NonAsciiNamesUseTheUtf8PathForm) {
  ScratchDir dir("unicode");
  // The name mixes a letter that code page 1252 has with one it lacks, so it could not be stored
  // in that code page as a whole.
  dir.Write(u8"data/\u00fcber \u4e2d.txt", "x");
  BuildPlan plan = LoadManifestText("[product]\nname = \"Caf\xC3\xA9\"\n[[files]]\nsource = \"data\"\n",
                                    (dir.path() / "m.toml").string());
  EXPECT_EQ(plan.settings.productName, "Caf\xE9");  // code page 1252
  ASSERT_EQ(plan.files.size(), 1u);
  // The leading bar goes with the UTF-8 form of a name. The literal is split after \xBC because a
  // hex escape takes in as many hex digits as follow, and the b and e of "ber" would count as
  // such.
  EXPECT_EQ(plan.files[0].name, "|\xC3\xBC" "ber \xE4\xB8\xAD.txt");
}

TEST(Manifest, StringsPerLanguageFallBackToTheirBuiltInTable) {
  // A text is looked up in the language's own table first, then in [strings], then among the
  // built-in texts of that language, and in English where it has none. Tables are read as
  // strings[number][language], so [1][1] is text 1 in German.
  ScratchDir dir("strings");
  BuildPlan plan = LoadManifestText(R"TOML(
[product]
name = "Demo"
[strings]
languages = ["English", "Deutsch", "Klingon"]
2 = "Every <product>"
[strings.Deutsch]
1 = "Hallo <product>"
200 = "Extra"
[strings.Klingon]
1 = "nuqneH"
)TOML", (dir.path() / "m.toml").string());
  const PackageSettings& s = plan.settings;
  ASSERT_EQ(s.languages.size(), 3u);
  // Text 1 is set for German and Klingon but not for English, so English keeps its built-in text.
  EXPECT_EQ(s.strings[1][0], u"Welcome to the installation of <product>.\r\n\r\nThis will install <product> on your "
                             u"computer. It is recommended that you close all other applications before continuing."
                             u"\r\n\r\nClick Next to continue, or Cancel to exit Setup.");
  EXPECT_EQ(s.strings[1][1], u"Hallo <product>");
  // German has no text 2 of its own, so the one given for all languages is used.
  EXPECT_EQ(s.strings[2][1], u"Every <product>");
  EXPECT_EQ(s.strings[49][1], u"&Abbrechen");  // the German table, not English
  EXPECT_EQ(s.strings[1][2], u"nuqneH");
  EXPECT_EQ(s.strings[49][2], u"&Cancel");    // no table of its own: English
  // The highest number used is 200, which makes 201 rows counting from 0.
  ASSERT_EQ(s.strings.size(), 201u);
  EXPECT_EQ(s.strings[200][1], u"Extra");
  // Only German defines text 200 and there is no built-in one, so the other languages get an empty
  // string, not a copy of the German text.
  EXPECT_EQ(s.strings[200][0], u"");
  // Only the language without a table warns, naming what shows in English.
  ASSERT_EQ(plan.warnings.size(), 1u);
  EXPECT_NE(plan.warnings[0].find("m.toml: strings.Klingon: "), std::string::npos) << plan.warnings[0];
  // Numbers 1 and 2 are absent from the list because the manifest supplies both for Klingon, one
  // in its own table and one in [strings].
  EXPECT_NE(plan.warnings[0].find(": 0, 3-28, 30-59, 61-62, 65-77, 79-106"), std::string::npos) << plan.warnings[0];
}

TEST(Manifest, CrashSettingsFillTheirStringsInEveryLanguage) {
  // The two [crash] keys become numbered strings, so they must be the same in each language even
  // though neither language mentions them.
  ScratchDir dir("crash");
  const char* kText = R"TOML(
[product]
name = "Demo"
[crash]
endpoint = "https://reports.example.com/crash"
report_address = "crash@example.com"
[strings]
languages = ["English", "Deutsch"]
)TOML";
  BuildPlan plan = LoadManifestText(kText, (dir.path() / "m.toml").string());
  const PackageSettings& s = plan.settings;
  // The crash texts end at number 203, so the table grows to 204 rows.
  ASSERT_EQ(s.strings.size(), 204u);
  for (size_t lang = 0; lang < 2; ++lang) {
    EXPECT_EQ(s.strings[200][lang], u"");
    EXPECT_EQ(s.strings[201][lang], u"crash@example.com");
    EXPECT_EQ(s.strings[202][lang], u"https://reports.example.com/crash");
    EXPECT_EQ(s.strings[203][lang], u"X-Orvane-Internal: 2");
  }
  // Without [crash] the table keeps its size: nothing is ever sent.
  BuildPlan none = LoadManifestText("[product]\nname = \"Demo\"\n", (dir.path() / "n.toml").string());
  EXPECT_LT(none.settings.strings.size(), 200u);
}

}  // namespace

namespace {

// The lists follow a product named "Tool Kit", which is why a shortcut called "Uninstall Tool Kit"
// meets the uninstaller's own. The two expectations are either both set or both null.
struct ShortcutCase {
  const char* lists;     // the manifest after [product]
  const char* refused;   // the key the refusal names, or null when it builds
  // Some refusals have no other source to name; there this holds another part of the message, such
  // as "none of the files".
  const char* earlier;   // the other source the refusal names
};

// A link made twice is written twice, the last one winning, and listed twice
// for removal; each row is a way a publisher gets there, or a near miss.
const ShortcutCase kShortcutCases[] = {
    {"[[files]]\nsource = \"app\"\nstart_menu_shortcut = true\nlabel = \"Tool\"\n", "files[0].source", "files[0].source (a.txt)"},
    {"[[files]]\nsource = \"app\"\nstart_menu_shortcut = true\nlabel = \"Tool\"\nshortcut_file = \"b.txt\"\n", nullptr, nullptr},
    {"[[files]]\nsource = \"app\"\nstart_menu_shortcut = true\nlabel = \"Tool\"\nshortcut_file = \"sub/c.txt\"\n", nullptr, nullptr},
    {"[[files]]\nsource = \"app\"\nstart_menu_shortcut = true\nshortcut_file = \"missing.txt\"\n", "files[0].shortcut_file", "none of the files"},
    {"[[files]]\nsource = \"app\"\nshortcut_file = \"b.txt\"\n", "files[0].shortcut_file", "start_menu_shortcut"},
    {"[[files]]\nsource = \"app/a.txt\"\ndesktop_shortcut = true\nlabel = \"Tool\"\n\n"
     "[[files]]\nsource = \"app/b.txt\"\ndesktop_shortcut = true\nlabel = \"TOOL\"\n", "files[1].source", "files[0].source"},
    {"[[files]]\nsource = \"app/a.txt\"\ndesktop_shortcut = true\nlabel = \"Tool\"\n\n"
     "[[files]]\nsource = \"app/b.txt\"\nstart_menu_shortcut = true\nlabel = \"Tool\"\n", nullptr, nullptr},
    {"[[files]]\nsource = \"app/a.txt\"\ndesktop_shortcut = true\nlabel = \"Tool\"\n\n"
     "[[shortcut]]\ntarget = \"%InstallDir%\\\\x.exe\"\nname = \"Tool\"\ndesktop = true\n", "shortcut[0].name", "a.txt"},
    {"[[shortcut]]\ntarget = \"x.exe\"\nname = \"Tool\"\nfolder = \"%InstallDir%\"\n\n"
     "[[shortcut]]\ntarget = \"y.exe\"\nname = \"Tool\"\nfolder = \"%InstallDir%\\\\bin\"\n", nullptr, nullptr},
    {"[flags]\nuninstaller_start_menu_shortcut = true\n\n"
     "[[shortcut]]\ntarget = \"x.exe\"\nname = \"Uninstall Tool Kit\"\nstart_menu = true\n", "shortcut[0].name",
     "flags.uninstaller_start_menu_shortcut"},
    {"[uninstall]\nenabled = false\n[flags]\nuninstaller_start_menu_shortcut = true\n\n"
     "[[shortcut]]\ntarget = \"x.exe\"\nname = \"Uninstall Tool Kit\"\nstart_menu = true\n", nullptr, nullptr},
    // Unlabelled shortcuts are named after their files: equal file names in two folders meet.
    {"[[files]]\nsource = \"app\"\nstart_menu_shortcut = true\n", nullptr, nullptr},
    {"[[files]]\nsource = \"app\"\nstart_menu_shortcut = true\n\n[[files]]\nsource = \"other\"\n"
     "destination = \"other\"\nstart_menu_shortcut = true\n", "files[1].source", "a.txt"},
    {"[[files]]\nsource = \"app\"\nkind = \"startup\"\nlabel = \"Tool\"\n", "files[0].source", "a.txt"},
};

// Runs each row as a full load: a refusal must name both the key at fault and what it conflicts
// with, and the near misses must load.
TEST(Manifest, EachShortcutIsMadeOnce) {
  ScratchDir dir("shortcuts");
  // Within a source the files are taken in path order, so a.txt claims a shared label first and is
  // the one later refusals name.
  dir.Write("app/a.txt", "a");
  dir.Write("app/b.txt", "b");
  dir.Write("app/sub/c.txt", "c");
  // Has the same file name as app/a.txt, for the row where two unlabelled shortcuts collide.
  dir.Write("other/a.txt", "a");
  const std::string manifest = (dir.path() / "setup.toml").string();
  for (const ShortcutCase& c : kShortcutCases) {
    SCOPED_TRACE(c.lists);
    const std::string text = std::string("[product]\nname = \"Tool Kit\"\n\n") + c.lists;
    try {
      BuildPlan plan = LoadManifestText(text, manifest);
      EXPECT_EQ(c.refused, nullptr) << "accepted";
      // The flag check below applies only to accepted rows that choose a file with shortcut_file.
      if (std::string(c.lists).find("shortcut_file") == std::string::npos) continue;
      // Only the file named gets the flag; the others are installed without it.
      const char* named = std::string(c.lists).find("b.txt") != std::string::npos ? "b.txt" : "sub\\c.txt";
      // Compares two truth values, so it fails both when the chosen file lacks the start menu bit
      // 0x2 and when another file has it.
      for (const FileEntry& e : plan.files) EXPECT_EQ((e.flags & 0x2) != 0, e.name == named) << e.name;
    } catch (const ManifestError& e) {
      // Must be fatal: a row that should load has null in both expectations, and the searches
      // below would read through them.
      ASSERT_NE(c.refused, nullptr) << e.what();
      std::string m = e.what();
      EXPECT_NE(m.find(std::string(": ") + c.refused + ": "), std::string::npos) << m;
      EXPECT_NE(m.find(c.earlier), std::string::npos) << m;
    }
  }
}

}  // namespace
