/*
 * Builds installer files in memory, reads them back through the package reader, and checks values,
 * failure codes and memory use. Reader runs the stages in their order: OpenPackage, LoadSettings,
 * BuildRuntimeImage, OpenDataArea, then Next for each record. A status of 0 means success, and the
 * first other value ends the run. Damage tests start from SmallPackage and change one thing,
 * either in the description before building, so that the checksums fit the damage, or in the
 * finished bytes.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "package/checksum.h"
#include "package/package_reader.h"
#include "package/settings_fields.h"
#include "package_fixture.h"

namespace {

using fixture::Bytes;
using fixture::Element;
using fixture::Value;

String Wide(const std::u16string& s) { return String(reinterpret_cast<const wchar16*>(s.c_str())); }
// Takes the length from the string instead of stopping at a zero byte, so zero padding and binary
// content survive the comparison.
std::string Narrow(const String& s) { return std::string(s.CStr(), size_t(s.Len())); }

// A package read as the runtime reads it: header, settings, data area.
struct Reader {
    // source and mapper are built from file's own buffer, so file has to be declared before them:
    // members are initialised in declaration order, not in the order written here. The parameter
    // is empty after the move and must not be used for them.
    explicit Reader(Bytes bytes) : file(std::move(bytes)), source(file.data(), file.size()), mapper(file.data(), file.size()) {}

    // Stops after the settings, so tests of settings and strings do not depend on the runtime
    // image or the data area.
    int Open() {
        if (int status = pkg::OpenPackage(source, mapper, package)) return status;
        return pkg::LoadSettings(package, settings);
    }
    // The image and the data area both need the loaded settings, so they come after Open. A fault
    // in an earlier stage hides any in a later one, which is why each damage case below changes a
    // single thing.
    int OpenAll() {
        if (int status = Open()) return status;
        if (int status = pkg::BuildRuntimeImage(package, settings, image)) return status;
        return pkg::OpenDataArea(package, settings, data);
    }
    // Reads every record; the first failure's code, else 0.
    int ReadRecords(std::vector<fixture::File>* out = nullptr) {
        // With out null the contents are not pulled. A large record is then left unread, and the
        // following call to Next has to skip and check it; the streaming tests use both ways.
        while (!data.AtEnd()) {
            pkg::FileRecord record;
            if (int code = data.Next(record)) return code;
            if (out) {
                fixture::File f;
                f.name = Narrow(record.name);
                f.kind = record.kind;
                f.flags = record.flags;
                f.attributes = record.attributes;
                f.label = Narrow(record.label);
                f.shortcutIcon = Narrow(record.shortcutIcon);
                f.arguments = Narrow(record.arguments);
                f.subfolder = Narrow(record.subfolder);
                f.workingFolder = Narrow(record.workingFolder);
                f.uiLevel = record.uiLevel;
                // Only the year and the second are carried over, the first and last parts of the
                // time. The other four keep the defaults of fixture::File, so comparing them would
                // prove nothing.
                f.time[0] = record.time.year;
                f.time[5] = record.time.second;
                // The content has to be taken before the next call to Next, since ReadContent
                // serves the current record. The record is added only after that, so out holds
                // just the records whose content was read without a fault.
                if (int code = Content(record, f.content)) return code;
                out->push_back(f);
            }
        }
        return 0;
    }
    // A record's content, whole or pulled piece by piece.
    int Content(const pkg::FileRecord& record, std::string& content) {
        // Small records carry a pointer and a size to the whole content. Larger ones are marked as
        // streamed and arrive through ReadContent, piece by piece, until a piece of length 0 ends
        // them. A failure code can still come after some pieces were delivered, so content is
        // complete only when 0 is returned.
        if (!record.streamed) {
            content.assign(reinterpret_cast<const char*>(record.content), record.contentSize);
            return 0;
        }
        content.clear();
        for (;;) {
            const uint8_t* piece;
            size_t length;
            if (int code = data.ReadContent(piece, length)) return code;
            if (length == 0) return 0;
            content.append(reinterpret_cast<const char*>(piece), length);
        }
    }

    Bytes file;
    pkg::MemoryByteSource source;
    pkg::FileBytesMapper mapper;
    pkg::SetupPackage package;
    pkg::PackageSettings settings;
    pkg::RuntimeImage image;
    pkg::DataArea data;
};

// The contents are 3, 103 and 203 bytes long, filled with a, b and c, so a mix-up of records or a
// wrong length shows in the comparison.
fixture::Package SmallPackage() {
    fixture::Package p;
    p.settings.strings = {{u"Title of <product>"}};
    p.settings.values["product_name"] = "Demo";
    for (int i = 0; i < 3; ++i) {
        fixture::File f;
        f.name = "dir\\file" + std::to_string(i) + ".txt";
        f.content = std::string(size_t(100 * i + 3), char('a' + i));
        p.files.push_back(f);
    }
    return p;
}

int ReadAll(const fixture::Package& p) {
    Reader r(fixture::BuildInstaller(p));
    if (int status = r.OpenAll()) return status;
    return r.ReadRecords();
}

// --- Settings ---------------------------------------------------------------

// A distinct value for every single-valued row, checked back through the
// reader's own bindings: the whole table in one loop.
TEST(SettingsReader, EverySingleValuedFieldReadsBackWhatWasWritten) {
    fixture::Package p = SmallPackage();
    auto& values = p.settings.values;
    // The master product flag opens the gate of the master product key, which would otherwise not
    // be written and could not be read back. The bits above 32 show that the whole 64-bit value is
    // kept.
    values["product_flags"] = Value(uint64_t(pkg::kFlagMasterProduct | pkg::kFlagUninstaller | 0x1234500000000ull));
    int n = 0;
    for (size_t i = 0; i < pkg::kSettingsFieldRows; ++i) {
        const pkg::SettingsField& row = pkg::kSettingsFields[i];
        std::string name = row.name;
        // These rows are left out because their values steer how the package is built and read:
        // the flags are set above, and the data-from-file byte moves the data to another source.
        if (name == "product_flags" || name == "data_from_file" || row.number >= 76) continue;
        ++n;
        // Values are picked to show truncation. For n = 3 a U32 without a code gets 0x30007, which
        // needs more than 16 bits, a U64 gets 0x300000003, which needs more than 32, and an F64
        // gets 3.25, which is exact in binary. A U32 row with a code gets a number below 100, so
        // that it does not run into a limit. U8 stays within 1 to 200 and is never zero, since a
        // zero could not be told from an absent value.
        switch (row.kind) {
            case pkg::FieldKind::U8: values[name] = Value(n % 200 + 1); break;
            case pkg::FieldKind::U16: values[name] = Value(n + 1000); break;
            case pkg::FieldKind::U32: values[name] = Value(row.code ? n % 100 : 0x10000 * n + 7); break;
            case pkg::FieldKind::U64: values[name] = Value(uint64_t(0x100000000ull * n + 3)); break;
            case pkg::FieldKind::F64: values[name] = Value(n + 0.25); break;
            case pkg::FieldKind::WZString: values[name] = Value(u"w\u00e9" + std::u16string(name.begin(), name.end())); break;
            case pkg::FieldKind::DateTime: values[name] = Value(2000 + n); break;
            case pkg::FieldKind::ZString:
            case pkg::FieldKind::Blob8:
            case pkg::FieldKind::Blob16:
            case pkg::FieldKind::Blob32:
            case pkg::FieldKind::Bytes: values[name] = Value("v:" + name); break;
            default: break;
        }
    }
    Reader r(fixture::BuildInstaller(p));
    ASSERT_EQ(r.Open(), 0);
    for (size_t i = 0; i < pkg::kSettingsFieldRows; ++i) {
        const pkg::SettingsField& row = pkg::kSettingsFields[i];
        pkg::SettingValue got;
        if (!pkg::GetSettingValue(r.settings, row.name, got)) continue;
        auto it = values.find(row.name);
        // Rows without a written value are passed over. The flags are compared after the loop, in
        // their upper half only, because the builder adds bits of its own to the lower half, such
        // as the one for compressed data.
        if (it == values.end() || it->first == "product_flags") continue;
        const Value& want = it->second;
        SCOPED_TRACE(row.name);
        switch (row.kind) {
            case pkg::FieldKind::F64: EXPECT_EQ(got.real, want.real); break;
            case pkg::FieldKind::WZString: EXPECT_TRUE(got.text->Equals(Wide(want.wide))); break;
            case pkg::FieldKind::DateTime: EXPECT_EQ(uint64_t(got.time->year), want.number); break;
            // The field has a fixed width of 20 bytes and is filled up with zeros. The subtraction
            // needs a text of at most 20 bytes, which with the "v:" in front allows a row name of
            // 18.
            case pkg::FieldKind::Bytes: EXPECT_EQ(Narrow(*got.text), std::string(want.bytes).append(20 - want.bytes.size(), '\0')); break;
            case pkg::FieldKind::ZString:
            case pkg::FieldKind::Blob8:
            case pkg::FieldKind::Blob16:
            case pkg::FieldKind::Blob32: EXPECT_EQ(Narrow(*got.text), want.bytes); break;
            // Integer kinds up to 32 bits are compared in the lower 32 bits; only U64 is compared
            // in full.
            default: EXPECT_EQ(got.number, want.number & (row.kind == pkg::FieldKind::U64 ? ~0ull : 0xFFFFFFFFull)); break;
        }
    }
    // The mask keeps the upper 32 bits, where 0x12345 was written.
    EXPECT_EQ(r.settings.productFlags & 0xFFFFFFFF00000000ull, 0x1234500000000ull);
}

TEST(SettingsReader, ListsAndTheirSentinels) {
    fixture::Package p = SmallPackage();
    auto& v = p.settings.values;
    // Twenty texts are the most a package may hold; the fault table below has 21 refused.
    v["licence_texts"] = Value::Blobs(std::vector<std::string>(20, "licence"));
    // An empty text keeps its place in the list, so "readme" is found at index 1 and not at index
    // 0.
    v["readme_texts"] = Value::Blobs({"", "readme"});
    // "~~THE~END~~" is an ordinary name in the deletion list.
    v["deletions"] = Value::List({{{"pattern", "~~THE~END~~"}, {"date_condition", 2}, {"date", "2024"}, {"flags", 5}},
                                  {{"pattern", "*.tmp"}}});
    v["associations"] = Value::List({{{"kind", 3}, {"extension", ".kh"}, {"language", u"Deutsch"}, {"icon", "i.ico"}}});
    v["shortcuts"] = Value::List({{{"target", "a.exe"}, {"name", "A"}, {"permanent", 1}, {"show_mode", 3}}});
    v["uninstall_values"] = Value::List({{{"name", "HelpLink"}, {"kind", 1}, {"text", "https://x"}}});
    // The spelling with a space is ordinary data in this list. If it ended the list, the rule and
    // its pass mask would be lost and the count below would be 0.
    v["closing_rules"] = Value::List({{{"class_pattern", "~~THE END~~"}, {"pass_mask", 7}}});
    Reader r(fixture::BuildInstaller(p));
    ASSERT_EQ(r.Open(), 0);
    const auto& s = r.settings;
    EXPECT_EQ(s.licenceTexts.Count(), 20);
    ASSERT_EQ(s.readmeTexts.Count(), 2);
    EXPECT_TRUE(s.readmeTexts[1].Equals("readme"));
    ASSERT_EQ(s.deletions.Count(), 2);
    EXPECT_TRUE(s.deletions[0].pattern.Equals("~~THE~END~~"));
    EXPECT_EQ(s.deletions[0].flags, 5u);
    EXPECT_TRUE(s.deletions[1].pattern.Equals("*.tmp"));
    ASSERT_EQ(s.associations.Count(), 1);
    EXPECT_EQ(s.associations[0].kind, 3u);
    EXPECT_TRUE(s.associations[0].language.Equals(Wide(u"Deutsch")));
    EXPECT_TRUE(s.associations[0].icon.Equals("i.ico"));
    ASSERT_EQ(s.shortcuts.Count(), 1);
    EXPECT_EQ(s.shortcuts[0].showMode, 3u);
    EXPECT_EQ(s.shortcuts[0].permanent, 1u);
    ASSERT_EQ(s.uninstallValues.Count(), 1);
    EXPECT_TRUE(s.uninstallValues[0].text.Equals("https://x"));
    ASSERT_EQ(s.closingRules.Count(), 1);
    EXPECT_EQ(s.closingRules[0].passMask, 7u);
}

TEST(SettingsReader, GatedValuesAreAbsentWhenTheirConditionIsNot) {
    fixture::Package p = SmallPackage();
    auto& v = p.settings.values;
    // A gated value is left out of the block when its condition does not hold, and the reader has
    // to apply the same condition. If the two disagreed, the reader would take the bytes of one
    // field for another, so the title font is checked with the gates closed and again with them
    // open.
    v["background_picture"] = "";       // no picture: no BitmapTPI follows
    v["copyright_position"] = 0;        // no copyright fields follow
    v["master_product_key"] = "ignored"; // flag 0x10000 clear: not written, not read
    v["title_font"] = "Arial";
    Reader r(fixture::BuildInstaller(p));
    ASSERT_EQ(r.Open(), 0);
    EXPECT_TRUE(r.settings.titleFont.Equals("Arial"));
    EXPECT_TRUE(r.settings.masterProductKey.IsEmpty());

    // v still refers to the settings of p, so these lines open the three gates on the same
    // package. The key set earlier is now written and read.
    v["background_picture"] = "BM";
    v["bitmap_tpi"] = 96;
    v["copyright_position"] = 2;
    v["copyright_text"] = u"(c)";
    v["product_flags"] = Value(uint64_t(pkg::kFlagMasterProduct));
    Reader r2(fixture::BuildInstaller(p));
    ASSERT_EQ(r2.Open(), 0);
    EXPECT_EQ(r2.settings.bitmapTpi, 96u);
    EXPECT_TRUE(r2.settings.copyrightText.Equals(Wide(u"(c)")));
    EXPECT_TRUE(r2.settings.masterProductKey.Equals("ignored"));
    EXPECT_TRUE(r2.settings.titleFont.Equals("Arial"));
}

// One way to spoil the package description before it is built. A code of 0 marks a case that must
// still be accepted, so a limit can be tested from both sides.
struct SettingsFault {
    const char* what;
    int code;
    std::function<void(fixture::Package&)> damage;
};

// Each entry carries the pattern names of both lists, so the same entries serve for deletions and
// for closing rules.
std::vector<Element> Entries(size_t n) { return std::vector<Element>(n, Element{{"pattern", "x"}, {"class_pattern", "x"}}); }

// Associations, uninstall values and shortcuts have a written count, so a false count of 1001 is
// enough and no entries need to stand behind it. Deletions and closing rules end with a sentinel
// instead, so their cases need 1001 real entries, or a list whose sentinel is left out. The rows
// at the end stay at the limit: 1000 entries pass where 1001 fail.
const SettingsFault kSettingsFaults[] = {
    {"step time above 9999", 19, [](fixture::Package& p) { p.settings.values["min_step_time"] = 10000; }},
    {"21 licence texts", 24, [](fixture::Package& p) { p.settings.values["licence_texts"] = Value::Blobs(std::vector<std::string>(21)); }},
    {"21 readme texts", 26, [](fixture::Package& p) { p.settings.values["readme_texts"] = Value::Blobs(std::vector<std::string>(21)); }},
    {"checksum", 25, [](fixture::Package& p) { p.settingsKeyDelta = 1; }},
    {"no language", 30, [](fixture::Package& p) { p.settings.languages.clear(); }},
    {"201 languages", 30, [](fixture::Package& p) { p.settings.values["language_count"] = 201; }},
    {"no string", 31, [](fixture::Package& p) { p.settings.strings.clear(); }},
    {"10001 strings", 31, [](fixture::Package& p) { p.settings.values["string_count"] = 10001; }},
    {"end mark", 32, [](fixture::Package& p) { p.settings.values["end_mark"] = Value(uint64_t(0xD3E82B96)); }},
    {"1001 associations", 36, [](fixture::Package& p) { p.settings.countOverride["associations"] = 1001; }},
    {"1001 uninstall values", 37, [](fixture::Package& p) { p.settings.countOverride["uninstall_values"] = 1001; }},
    {"no deletion sentinel", 38, [](fixture::Package& p) { p.settings.omitDeletionSentinel = true; }},
    {"1001 deletions", 38, [](fixture::Package& p) { p.settings.values["deletions"] = Value::List(Entries(1001)); }},
    {"bitmap size 101", 39, [](fixture::Package& p) { p.settings.values["bitmap_size"] = 101; }},
    {"no closing sentinel", 41, [](fixture::Package& p) { p.settings.omitClosingSentinel = true; }},
    {"1001 closing rules", 41, [](fixture::Package& p) { p.settings.values["closing_rules"] = Value::List(Entries(1001)); }},
    {"1001 shortcuts", 48, [](fixture::Package& p) { p.settings.countOverride["shortcuts"] = 1001; }},
    // The limits themselves are accepted.
    {"1000 deletions", 0, [](fixture::Package& p) { p.settings.values["deletions"] = Value::List(Entries(1000)); }},
    {"1000 closing rules", 0, [](fixture::Package& p) { p.settings.values["closing_rules"] = Value::List(Entries(1000)); }},
    {"200 languages", 0, [](fixture::Package& p) { p.settings.languages.assign(200, u"L"); }},
    {"step time 9999, bitmap 100", 0, [](fixture::Package& p) {
         p.settings.values["min_step_time"] = 9999;
         p.settings.values["bitmap_size"] = 100;
     }},
};

TEST(SettingsReader, EachDamageEndsWithItsCode) {
    for (const auto& fault : kSettingsFaults) {
        // A new package for each row keeps the damage of one case out of the next.
        fixture::Package p = SmallPackage();
        fault.damage(p);
        Reader r(fixture::BuildInstaller(p));
        EXPECT_EQ(r.Open(), fault.code) << fault.what;
    }
}

TEST(SettingsReader, EncipheredAndMaskedBlocksOfEveryTailLength) {
    for (uint32_t flags2 : {0u, uint32_t(pkg::kFlags2Cipher)}) {
        for (int pad = 0; pad < 8; ++pad) {
            fixture::Package p = SmallPackage();
            p.flags2 = flags2;
            // The text lengths run from 0 to 259 in steps of 37. Their remainders modulo 8 are 0,
            // 5, 2, 7, 4, 1, 6 and 3, so each remainder occurs once for the plain masked form and
            // once for the enciphered one.
            p.settings.values["publisher"] = std::string(size_t(pad * 37), 'p');
            Reader r(fixture::BuildInstaller(p));
            ASSERT_EQ(r.Open(), 0) << flags2 << " " << pad;
            EXPECT_EQ(r.settings.publisher.Len(), pad * 37);
        }
    }
}

TEST(SettingsReader, ObserverSeesEveryFieldInOrderAndTheChecksumFollowsField6) {
    // Records the field numbers as the reader reports them. LoadSettings calls AfterField while it
    // is still reading, so an observer may see fields of a block that is refused later.
    struct Recorder : pkg::SettingsObserver {
        std::vector<int> seen;
        void AfterField(int number, pkg::PackageSettings&) override { seen.push_back(number); }
    } recorder;
    fixture::Package p = SmallPackage();
    Reader r(fixture::BuildInstaller(p));
    ASSERT_EQ(pkg::OpenPackage(r.source, r.mapper, r.package), 0);
    ASSERT_EQ(pkg::LoadSettings(r.package, r.settings, &recorder), 0);
    ASSERT_EQ(recorder.seen.size(), 80u);
    for (int i = 0; i < 80; ++i) EXPECT_EQ(recorder.seen[size_t(i)], i + 1);

    // A wrong settings key makes the checksum fail with code 25. The reader compares it after
    // field 6, so six fields have been reported by then and none after them. The recorder is
    // cleared first because it is used for both runs.
    p.settingsKeyDelta = 5;
    Reader bad(fixture::BuildInstaller(p));
    recorder.seen.clear();
    ASSERT_EQ(pkg::OpenPackage(bad.source, bad.mapper, bad.package), 0);
    EXPECT_EQ(pkg::LoadSettings(bad.package, bad.settings, &recorder), 25);
    EXPECT_EQ(recorder.seen.size(), 6u);
}

// --- String table --------------------------------------------------------

TEST(StringTable, LanguageIndexLineBreaksPlaceholdersAndCaption) {
    fixture::Package p = SmallPackage();
    // Two names match English when case is ignored, and the first one, index 1, is taken. The
    // second package has no English at all and falls back to index 0.
    p.settings.languages = {u"Deutsch", u"English", u"english"};
    p.settings.strings = {{u"Titel", u"Title <PRODUCT>", u"t"},
                          {u"a\nb\rc\n\rd\r\ne", u"x", u"y"},
                          {u"<Description> on <os>", u"<os>", u""}};
    p.settings.values["caption"] = u"<product> caption";
    p.settings.values["description"] = "Caf\xE9";  // code page 1252
    Reader r(fixture::BuildInstaller(p));
    ASSERT_EQ(r.Open(), 0);
    const auto& s = r.settings;
    EXPECT_EQ(s.languageIndex, 1);
    EXPECT_TRUE(s.defaultTitle.Equals(Wide(u"Title Demo")));
    EXPECT_TRUE(s.caption.Equals(Wide(u"Demo caption")));
    // Lone line feeds and carriage returns and the pairs in either order each become one \r\n. The
    // pair \n\r must not turn into two breaks, which would give an empty line between c and d.
    EXPECT_TRUE(s.strings.Get(1, 0).Equals(Wide(u"a\r\nb\r\nc\r\nd\r\ne")));
    String os;
    os.AssignW(reinterpret_cast<const wchar16*>(u"Windows 10"));
    // s is const, so the system name is set on a copy. Until then the <os> placeholder has no
    // value, as the name is not part of the package.
    pkg::StringTable table = s.strings;
    table.SetSystemName(os, String("Windows 10"));
    // The description is stored in the ANSI code page, so its byte \xE9 has to be converted to
    // U+00E9 before it goes into a wide text. Placeholders are found in any case: the text has
    // <Description>.
    EXPECT_TRUE(table.Get(2, 0).Equals(Wide(u"Caf\u00e9 on Windows 10")));
    // Numbers and languages outside the table give an empty text, not a failure. The table has
    // three strings and three languages, so index 3 is the first one past either end.
    EXPECT_TRUE(table.Get(3, 0).IsEmpty());
    EXPECT_TRUE(table.Get(-1, 0).IsEmpty());
    EXPECT_TRUE(table.Get(0, 3).IsEmpty());
    EXPECT_TRUE(table.GetAnsi(0, 1).Equals("Title Demo"));

    p.settings.languages = {u"Deutsch", u"Fran\u00e7ais"};
    p.settings.strings = {{u"a", u"b"}};
    Reader r2(fixture::BuildInstaller(p));
    ASSERT_EQ(r2.Open(), 0);
    EXPECT_EQ(r2.settings.languageIndex, 0);
}

TEST(StringTable, CaptionsKeepAnAmpersandOfAValueLiteral) {
    // In a caption an ampersand marks the next letter as the access key, and a doubled one is
    // shown as a single character. Those in the text itself keep their meaning, while each one
    // that comes from a value is doubled: "A && B" becomes "A &&&& B".
    const struct {
        const char16_t* text;
        const char16_t* caption;
    } kCases[] = {
        {u"&Run <product>", u"&Run R&&D Tools"},
        {u"Install <PRODUCT> && more", u"Install R&&D Tools && more"},
        {u"<description> on <os>", u"A &&&& B on Win&&dows"},
        {u"&Next", u"&Next"},
    };
    pkg::StringTable table;
    table.Reset(1, 4);
    for (int i = 0; i < 4; ++i) table.SetText(i, 0, Wide(kCases[i].text));
    table.SetProduct(Wide(u"R&D Tools"), String("R&D Tools"));
    table.SetDescription(Wide(u"A && B"), String("A && B"));
    table.SetSystemName(Wide(u"Win&dows"), String("Win&dows"));
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(table.GetCaption(i, 0).Equals(Wide(kCases[i].caption))) << i;
    EXPECT_TRUE(table.Get(0, 0).Equals(Wide(u"&Run R&D Tools")));  // titles and boxes show the value as it is
    // The table was reset to four strings, so number 4 is one past the end and is empty here as it
    // is for Get.
    EXPECT_TRUE(table.GetCaption(4, 0).IsEmpty());
}

TEST(StringTable, UninstallerStringsAreReadWithTheirPlaceholdersFilled) {
    fixture::Package p = SmallPackage();
    // 102 strings make 101 the highest valid number, which is the last one the uninstaller uses.
    p.settings.strings.assign(102, {u""});
    p.settings.strings[10] = {u"ten \u00e9"};
    p.settings.strings[101] = {u"<product> cancelled"};
    Reader r(fixture::BuildInstaller(p));
    ASSERT_EQ(r.Open(), 0);
    // The kept list starts at 10 and ends at 101: the uninstaller's first and
    // last texts.
    EXPECT_EQ(pkg::kUninstallerStrings[0], 10);
    // A negative number ends the list, so the loop stops at the entry before it.
    int last = 0;
    while (pkg::kUninstallerStrings[last + 1] >= 0) last++;
    EXPECT_EQ(pkg::kUninstallerStrings[last], 101);
    // 65001 is the UTF-8 code page, so the comparison does not depend on the ANSI code page of the
    // machine.
    auto utf8 = [&](int number) {
        String text;
        r.settings.strings.Get(number, 0).ToNarrow(text, 65001);
        return Narrow(text);
    };
    EXPECT_EQ(utf8(10), "ten \xC3\xA9");
    EXPECT_EQ(utf8(101), "Demo cancelled");
}

// --- Header ----------------------------------------------------------------

struct FileFault {
    // One way to spoil the finished file. The layout tells the damage where the builder put the
    // headers, the section and the data. Most cases leave the checksums as they were, since their
    // fault is found without them.
    const char* what;
    int status;
    std::function<void(Bytes&, const fixture::Layout&)> damage;
};

// Makes the checksum of the whole data area fit the altered bytes again. Without it a changed
// chunk would be reported as a damaged data area, code 55, and the codes of the chunk checks could
// not be reached.
void RefreshDataChecksum(Bytes& f, const fixture::Layout& l) {
    size_t section = l.sectionOffset;
    size_t length = fixture::GetU32(f, section + pkg::kOffDataLength);
    fixture::PutU32(f, section + pkg::kOffDataChecksum,
                    pkg::PackageChecksum(f.data() + section + l.dataOffset, length));
}

// The first chunk's stored length, then its checksum, of the built file.
size_t FirstChunk(const fixture::Layout& l) { return l.sectionOffset + l.dataOffset; }

// The package section is the fifth, so its header lies 4 * 40 bytes into the section table, with
// the raw size at 16 and the raw offset at 20. Numbers sit just past their limits: the bytes 0x01
// and 0x10 at 0x3C give a PE offset of 4097, and 0x40000001 is one byte more than 1 GiB. A
// settings size of 0x31FFFFF is one below its limit and still fails, as the section is smaller
// than that.
const FileFault kFileFaults[] = {
    {"PE offset below 64", 43, [](Bytes& f, const fixture::Layout&) { f[0x3C] = 32; }},
    {"PE offset above 4096", 43, [](Bytes& f, const fixture::Layout&) { f[0x3C] = 0x01, f[0x3D] = 0x10; }},
    {"3 sections", 44, [](Bytes& f, const fixture::Layout& l) { f[l.peOffset + 6] = 3; }},
    {"100 sections", 44, [](Bytes& f, const fixture::Layout& l) { f[l.peOffset + 6] = 100; }},
    {"no .setup section", pkg::kStatusNoPackage, [](Bytes& f, const fixture::Layout& l) { f[l.sectionTable + 4 * 40 + 1] = 'S'; }},
    {"eight-character name", pkg::kStatusNoPackage,
     [](Bytes& f, const fixture::Layout& l) { std::memcpy(&f[l.sectionTable + 4 * 40], ".setupXY", 8); }},
    {"raw offset 0", 9, [](Bytes& f, const fixture::Layout& l) { fixture::PutU32(f, l.sectionTable + 4 * 40 + 20, 0); }},
    {"raw offset beyond the file", 10,
     [](Bytes& f, const fixture::Layout& l) { fixture::PutU32(f, l.sectionTable + 4 * 40 + 20, uint32_t(f.size() + 1)); }},
    {"magic", 20, [](Bytes& f, const fixture::Layout& l) { f[l.sectionOffset] ^= 1; }},
    {"other version", pkg::kStatusVersionMismatch, [](Bytes& f, const fixture::Layout& l) { f[l.sectionOffset + 9] = '7'; }},
    {"settings size 0", 22, [](Bytes& f, const fixture::Layout& l) { fixture::PutU32(f, l.sectionOffset + 15, 0); }},
    {"settings size above limit", 22, [](Bytes& f, const fixture::Layout& l) { fixture::PutU32(f, l.sectionOffset + 15, 0x3200000); }},
    {"settings beyond the section", 22,
     [](Bytes& f, const fixture::Layout& l) { fixture::PutU32(f, l.sectionOffset + 15, 0x31FFFFF); }},
    {"negative package length", 45, [](Bytes& f, const fixture::Layout& l) { fixture::PutU32(f, l.sectionOffset + 27, 0x80000000); }},
    {"negative file count", 27, [](Bytes& f, const fixture::Layout& l) { fixture::PutU32(f, l.sectionOffset + 31, 0xFFFFFFFF); }},
    {"negative data length", 29, [](Bytes& f, const fixture::Layout& l) { fixture::PutU32(f, l.sectionOffset + 35, 0x80000000); }},
    {"file size above 1 GiB", 28, [](Bytes& f, const fixture::Layout& l) { fixture::PutU32(f, l.sectionOffset + 43, 0x40000001); }},
    {"negative file size", 28, [](Bytes& f, const fixture::Layout& l) { fixture::PutU32(f, l.sectionOffset + 47, 0xFFFFFFFF); }},
    {"data checksum", 55, [](Bytes& f, const fixture::Layout& l) { f[l.sectionOffset + 39] ^= 1; }},
    {"package length short", 46, [](Bytes& f, const fixture::Layout& l) {
         // One byte too few gives 46 here and one byte too many gives 45 in the next case, so the
         // package length has to be exact.
         fixture::PutU32(f, l.sectionOffset + 27, fixture::GetU32(f, l.sectionOffset + 27) - 1);
     }},
    {"package length beyond the section", 45, [](Bytes& f, const fixture::Layout& l) {
         fixture::PutU32(f, l.sectionOffset + 27, fixture::GetU32(f, l.sectionOffset + 27) + 1);
     }},
    {"empty chunk", 61, [](Bytes& f, const fixture::Layout& l) {
         fixture::PutU32(f, FirstChunk(l), 0);
         RefreshDataChecksum(f, l);
     }},
    {"chunk longer than the data", 63, [](Bytes& f, const fixture::Layout& l) {
         fixture::PutU32(f, FirstChunk(l), 0x7FFFFFFF);
         RefreshDataChecksum(f, l);
     }},
    {"chunk checksum", 62, [](Bytes& f, const fixture::Layout& l) {
         // The chunk starts with its length and its checksum, four bytes each, so byte 9 belongs
         // to the stored data. The data area's checksum is renewed, which leaves the chunk's own
         // checksum to find the change.
         f[FirstChunk(l) + 9] ^= 0x40;
         RefreshDataChecksum(f, l);
     }},
};

TEST(PackageReader, EachStructuralDamageEndsWithItsCode) {
    fixture::Layout layout;
    const Bytes good = fixture::BuildInstaller(SmallPackage(), &layout);
    {
        // The undamaged file has to read without a fault first; otherwise the codes below could
        // come from the package itself and not from the damage.
        Reader r(good);
        ASSERT_EQ(r.OpenAll(), 0);
        ASSERT_EQ(r.ReadRecords(), 0);
    }
    for (const auto& fault : kFileFaults) {
        Bytes bad = good;
        fault.damage(bad, layout);
        Reader r(bad);
        int status = r.OpenAll();
        // Faults inside the chunks may show only when records are read, so a file that opens is
        // read to its end before the code is compared.
        if (status == 0) status = r.ReadRecords();
        EXPECT_EQ(status, fault.status) << fault.what;
    }
}

TEST(PackageReader, VersionTextIsComparedAsAVersionAndWalkedPast) {
    fixture::Package p = SmallPackage();
    // The text is one byte longer than the usual one, so everything behind it in the header moves
    // by one. Reading the whole package shows that the later fields are found from the real length
    // of the text, not at fixed offsets.
    p.version = "031.0.6";  // equal as a version, one byte longer
    EXPECT_EQ(ReadAll(p), 0);
    p.version = "31.0.6a";
    Reader r(fixture::BuildInstaller(p));
    EXPECT_EQ(r.Open(), pkg::kStatusVersionMismatch);
    // The version is kept even when it is refused, so that a message can name it.
    EXPECT_STREQ(r.package.header.version, "31.0.6a");
}

// --- Records ---------------------------------------------------------------

struct RecordFault {
    // One way to spoil a single file record before the item stream is built. The chunks and their
    // checksums are made afterwards and fit, so only the checks on the record can find the fault.
    const char* what;
    int code;
    std::function<void(fixture::File&)> damage;
};

const RecordFault kRecordFaults[] = {
    {"empty name", 70, [](fixture::File& f) { f.name.clear(); }},
    {"kind 2", 110, [](fixture::File& f) { f.kind = 2; }},
    {"kind 13", 110, [](fixture::File& f) { f.kind = 13; }},
    {"content checksum", 100, [](fixture::File& f) { f.checksumDelta = 1; }},
};

TEST(FileRecords, EachRecordDamageEndsWithItsCodeAtThatRecord) {
    for (const auto& fault : kRecordFaults) {
        fixture::Package p = SmallPackage();
        // The damage goes into the second of three records. The first call to Next must still
        // succeed, which shows that a fault is reported at its own record and not when the data
        // area is opened.
        fault.damage(p.files[1]);
        Reader r(fixture::BuildInstaller(p));
        ASSERT_EQ(r.OpenAll(), 0) << fault.what;
        pkg::FileRecord record;
        EXPECT_EQ(r.data.Next(record), 0) << fault.what;
        EXPECT_EQ(r.data.Next(record), fault.code) << fault.what;
    }
}

TEST(FileRecords, EveryCodingAndSourceGivesBackTheFiles) {
    fixture::Package p = SmallPackage();
    // Fills the optional texts of a record and gives uiLevel a negative value, which would come
    // back wrong if it were read as unsigned.
    fixture::File shortcut;
    shortcut.name = "link.lnk";
    shortcut.kind = 11;
    shortcut.flags = 2;
    shortcut.shortcutIcon = "icon.ico";
    shortcut.uiLevel = -5;
    shortcut.label = "label";
    shortcut.arguments = "/x";
    shortcut.subfolder = "%InstallDir%\\sub\\";
    shortcut.workingFolder = "w";
    shortcut.attributes = 0x21;
    shortcut.content = std::string(5000, 'z');
    p.files.push_back(shortcut);
    // A record without content is valid: it has a length of 0 and must not be taken for the end of
    // the data.
    fixture::File empty;
    empty.name = "empty";
    p.files.push_back(empty);

    for (uint32_t flags2 : {0u, uint32_t(pkg::kFlags2Cipher)}) {
        for (bool compressed : {false, true}) {
            for (bool fromFile : {false, true}) {
                // With 61 bytes per chunk the records, and now and then their length fields, are
                // split across chunks and have to be joined again. With 4 MiB the whole item
                // stream fits into one chunk. Together with the other three loops this gives 16
                // combinations.
                for (size_t chunk : {size_t(61), size_t(4194304)}) {
                    SCOPED_TRACE(testing::Message() << flags2 << compressed << fromFile << chunk);
                    p.flags2 = flags2;
                    p.compressed = compressed;
                    p.dataFromFile = fromFile;
                    p.chunkSize = chunk;
                    Reader r(fixture::BuildInstaller(p));
                    ASSERT_EQ(r.OpenAll(), 0);
                    std::vector<fixture::File> got;
                    ASSERT_EQ(r.ReadRecords(&got), 0);
                    ASSERT_EQ(got.size(), p.files.size());
                    for (size_t i = 0; i < got.size(); ++i) {
                        const auto &a = got[i], &b = p.files[i];
                        EXPECT_EQ(a.name, b.name);
                        EXPECT_EQ(a.kind, b.kind);
                        EXPECT_EQ(a.flags, b.flags);
                        EXPECT_EQ(a.attributes, b.attributes);
                        EXPECT_EQ(a.time[0], b.time[0]);
                        EXPECT_EQ(a.time[5], b.time[5]);
                        EXPECT_EQ(a.label, b.label);
                        EXPECT_EQ(a.shortcutIcon, b.shortcutIcon);
                        EXPECT_EQ(a.arguments, b.arguments);
                        EXPECT_EQ(a.subfolder, b.subfolder);
                        EXPECT_EQ(a.workingFolder, b.workingFolder);
                        EXPECT_EQ(a.uiLevel, b.uiLevel);
                        EXPECT_EQ(a.content, b.content);
                    }
                }
            }
        }
    }
}

// The builder's chunks hold 4 MiB: one that inflates past 64 MiB is a bomb,
// reported with the chunk's code instead of an allocation of its claim.
TEST(FileRecords, AChunkInflatingPastItsBoundIsDamage) {
    fixture::Package p = SmallPackage();
    p.compressed = true;
    // The chunk size is set above the reader's bound, so the zeros and the small records around
    // them go into one chunk that inflates to more than kMaxChunkSize. Zeros compress to very
    // little, so the stored length gives no hint and the fault is found only while inflating.
    p.chunkSize = pkg::kMaxChunkSize + 65536;
    fixture::File big;
    big.name = "zeros.bin";
    big.content = std::string(pkg::kMaxChunkSize, '\0');
    p.files.push_back(big);
    Reader r(fixture::BuildInstaller(p));
    ASSERT_EQ(r.OpenAll(), 0);
    EXPECT_EQ(r.ReadRecords(), pkg::kCorruptChunkInflate);
}

TEST(FileRecords, NoFilesMeansAnEmptyDataArea) {
    fixture::Package p = SmallPackage();
    p.files.clear();
    Reader r(fixture::BuildInstaller(p));
    // An empty data area opens without a fault and is at its end at once, so the loop in
    // ReadRecords does not run.
    ASSERT_EQ(r.OpenAll(), 0);
    EXPECT_EQ(r.package.header.dataLength, 0);
    EXPECT_TRUE(r.data.AtEnd());
}

TEST(FileRecords, DataFromFileRefusesBytesAfterTheSection) {
    fixture::Package p = SmallPackage();
    p.dataFromFile = true;
    // Nine bytes behind the section are refused with 46 when the data is read from the file. With
    // mapped data the runtime image test below accepts trailing bytes.
    p.trailing = "signature";
    Reader r(fixture::BuildInstaller(p));
    EXPECT_EQ(r.OpenAll(), 46);
}

TEST(FileRecords, AFailedFileReadReportsWhatWasAsked) {
    // A source that fails on demand. Reads that start at or past failFrom fail; the initial value
    // lets everything through, so the header and the settings can be loaded before the fault is
    // switched on.
    struct Failing : pkg::ByteSource {
        explicit Failing(const Bytes& b) : inner(b.data(), b.size()) {}
        int64_t Size() const override { return inner.Size(); }
        bool ReadAt(int64_t offset, void* to, size_t length) const override {
            return offset < failFrom && inner.ReadAt(offset, to, length);
        }
        pkg::MemoryByteSource inner;
        int64_t failFrom = INT64_MAX;
    };
    fixture::Package p = SmallPackage();
    p.dataFromFile = true;
    fixture::Layout layout;
    Bytes file = fixture::BuildInstaller(p, &layout);
    Failing source(file);
    pkg::FileBytesMapper mapper(file.data(), file.size());
    pkg::SetupPackage package;
    pkg::PackageSettings settings;
    ASSERT_EQ(pkg::OpenPackage(source, mapper, package), 0);
    ASSERT_EQ(pkg::LoadSettings(package, settings), 0);
    // The data area starts at this file position, so the first read of OpenDataArea fails, while
    // everything before it has already been read.
    source.failFrom = int64_t(layout.sectionOffset + layout.dataOffset);
    pkg::DataArea data;
    EXPECT_EQ(pkg::OpenDataArea(package, settings, data), pkg::kStatusDataReadFailed);
    int32_t length;
    int64_t position;
    // The data area keeps the length and the file position of the request that failed, so the
    // caller can name them in its message. Here that is the full data length from the start of the
    // area.
    data.FailedRead(length, position);
    EXPECT_EQ(length, package.header.dataLength);
    EXPECT_EQ(position, source.failFrom);
}

// The reader holds one chunk and the unconsumed item stream, never the
// decoded data area: with many small chunks its peak stays near one record.
TEST(FileRecords, MemoryStaysWithinOneChunkAndTheUnconsumedItems) {
    fixture::Package p = SmallPackage();
    p.files.clear();
    // The 200 records come to about 206,000 bytes, some forty times the bound checked below, so a
    // reader that decoded the whole area at once would fail clearly.
    for (int i = 0; i < 200; ++i) {
        fixture::File f;
        f.name = "f" + std::to_string(i);
        f.content = std::string(1000, char(i));
        p.files.push_back(f);
    }
    for (uint32_t flags2 : {0u, uint32_t(pkg::kFlags2Cipher)}) {
        for (bool fromFile : {false, true}) {
            p.flags2 = flags2;
            p.dataFromFile = fromFile;
            p.chunkSize = 4096;
            Reader r(fixture::BuildInstaller(p));
            ASSERT_EQ(r.OpenAll(), 0);
            ASSERT_EQ(r.ReadRecords(), 0);
            // One record is ~1030 bytes; a chunk's output is 4096 bytes.
            EXPECT_LE(r.data.PeakItemStream(), 4096u + 1100u);
            // The copy of a chunk is made of stored bytes, which for this content must not need
            // more room than the 4096 they decode to.
            EXPECT_LE(r.data.PeakChunkCopy(), 4096u);
        }
    }
}

// A file larger than the whole-item limit is never gathered: its content
// comes in pieces of at most a chunk's output, read back or skipped, and a
// damaged one still ends with code 100.
TEST(FileRecords, LargeContentStreamsInPiecesAndIsChecked) {
    fixture::Package p = SmallPackage();
    fixture::File big;
    big.name = "big.bin";
    big.flags = pkg::kRecordFlagShortcutIcon;
    big.shortcutIcon = "icon.ico";
    // i * 7 alone would repeat every 256 bytes. Adding i >> 9 shifts the pattern every 512, so a
    // lost, doubled or swapped piece changes the content. The 17 extra bytes keep the length off a
    // round multiple of the limit.
    for (size_t i = 0; big.content.size() < 3 * pkg::kWholeItemLimit + 17; ++i) big.content += char(i * 7 + (i >> 9));
    // Placed between small records, so the change from whole to streamed content and back is
    // tested. The old second file is now at index 2.
    p.files.insert(p.files.begin() + 1, big);
    p.chunkSize = 65536;
    for (uint32_t flags2 : {0u, uint32_t(pkg::kFlags2Cipher)}) {
        for (bool fromFile : {false, true}) {
            SCOPED_TRACE(testing::Message() << "flags2 " << flags2 << " from file " << fromFile);
            p.flags2 = flags2;
            p.dataFromFile = fromFile;
            std::vector<fixture::File> read;
            {
                Reader r(fixture::BuildInstaller(p));
                ASSERT_EQ(r.OpenAll(), 0);
                ASSERT_EQ(r.ReadRecords(&read), 0);
                // The bound is 262,144 bytes for the unconsumed items, whatever the size of the
                // file. After the last record nothing may be left over, neither buffered nor
                // unread.
                EXPECT_LE(r.data.PeakItemStream(), 4 * 65536u);
                EXPECT_EQ(r.data.BufferedBytes(), 0u);
                EXPECT_EQ(r.data.UnreadBytes(), 0u);
            }
            ASSERT_EQ(read.size(), p.files.size());
            EXPECT_EQ(read[1].shortcutIcon, "icon.ico");
            // Compared with == inside EXPECT_TRUE, so a failure does not print both contents.
            EXPECT_TRUE(read[1].content == big.content);
            EXPECT_EQ(read[2].content, p.files[2].content);
            // Not read: skipped by the next record, checked all the same.
            Reader skip(fixture::BuildInstaller(p));
            ASSERT_EQ(skip.OpenAll(), 0);
            EXPECT_EQ(skip.ReadRecords(), 0);
        }
    }
    p.flags2 = 0;
    p.dataFromFile = false;
    // The record itself can be read, as its content is checked only once the last piece has been
    // through. When the content is pulled, the code comes from ReadContent; when it is not, the
    // next call to Next skips the rest and reports the same code.
    p.files[1].checksumDelta = 1;
    std::vector<fixture::File> read;
    Reader damaged(fixture::BuildInstaller(p));
    ASSERT_EQ(damaged.OpenAll(), 0);
    EXPECT_EQ(damaged.ReadRecords(&read), pkg::kCorruptContentChecksum);
    EXPECT_EQ(read.size(), 1u);  // the records before it were whole
    Reader skipped(fixture::BuildInstaller(p));
    ASSERT_EQ(skipped.OpenAll(), 0);
    EXPECT_EQ(skipped.ReadRecords(), pkg::kCorruptContentChecksum);
}

// --- Runtime image ---------------------------------------------------------

TEST(RuntimeImage, WithoutThePackageSectionAndWithTheTrailingBytes) {
    fixture::Package p = SmallPackage();
    p.flags2 = pkg::kFlags2UninstallerImage;
    p.trailing = "TAIL";
    fixture::Layout l;
    Bytes file = fixture::BuildInstaller(p, &l);
    Reader r(file);
    ASSERT_EQ(r.OpenAll(), 0);
    const Bytes image(r.image.bytes.Data(), r.image.bytes.Data() + r.image.bytes.Len());
    // The image is everything before the package section, followed by the four trailing bytes,
    // which move up to where the section was.
    ASSERT_EQ(image.size(), l.sectionOffset + 4);
    EXPECT_EQ(r.image.size, int32_t(image.size()));
    EXPECT_EQ(std::string(image.end() - 4, image.end()), "TAIL");
    EXPECT_EQ(image[l.peOffset + 6], 4);
    // The headers must describe the shorter file. The section count at 6 goes from five to four,
    // the image size at 80 and the initialized data size at 32 both shrink by the raw size of the
    // section, and its 40-byte table entry is cleared.
    uint32_t rawSize = fixture::GetU32(file, l.sectionTable + 4 * 40 + 16);
    EXPECT_EQ(fixture::GetU32(image, l.peOffset + 80), fixture::GetU32(file, l.peOffset + 80) - rawSize);
    EXPECT_EQ(fixture::GetU32(image, l.peOffset + 32), fixture::GetU32(file, l.peOffset + 32) - rawSize);
    for (size_t b = 0; b < 40; ++b) EXPECT_EQ(image[l.sectionTable + 4 * 40 + b], 0);
    EXPECT_TRUE(std::equal(image.begin() + 0x3C, image.begin() + l.peOffset, file.begin() + 0x3C));

    // Without the flag no image is built: the bytes stay empty and the size is that of the whole
    // file.
    p.flags2 = 0;
    Reader plain(fixture::BuildInstaller(p));
    ASSERT_EQ(plain.OpenAll(), 0);
    EXPECT_TRUE(plain.image.bytes.IsEmpty());
    EXPECT_EQ(plain.image.size, int32_t(plain.file.size()));
}

TEST(RuntimeImage, ImageChecksumIsVerifiedOnlyWhenAsked) {
    fixture::Package p = SmallPackage();
    fixture::Layout l;
    Bytes file = fixture::BuildInstaller(p, &l);
    // Changes one byte of the PE header that the reader does not look at, so only the image
    // checksum could notice it. Without the flag it is not compared and the file opens.
    file[l.peOffset + 100] ^= 1;
    Reader unchecked(file);
    EXPECT_EQ(unchecked.OpenAll(), 0);

    p.settings.values["product_flags"] = Value(uint64_t(pkg::kFlagVerifyImageChecksum));
    // The flag is part of the settings, so the file has to be built again. It opens once
    // undamaged, and then fails with 40 for the same changed byte.
    file = fixture::BuildInstaller(p, &l);
    Reader good(file);
    EXPECT_EQ(good.OpenAll(), 0);
    file[l.peOffset + 100] ^= 1;
    Reader bad(file);
    EXPECT_EQ(bad.OpenAll(), 40);
}

TEST(RuntimeImage, SectionBeyondTheFileFailsTheTrailingRead) {
    fixture::Package p = SmallPackage();
    p.flags2 = pkg::kFlags2UninstallerImage;
    fixture::Layout l;
    Bytes file = fixture::BuildInstaller(p, &l);
    size_t rawSize = l.sectionTable + 4 * 40 + 16;
    // The trailing bytes are looked for behind the raw end of the section. With 100 bytes added
    // that end lies past the end of the file, and reading from there fails with 42.
    fixture::PutU32(file, rawSize, fixture::GetU32(file, rawSize) + 100);
    Reader r(file);
    EXPECT_EQ(r.OpenAll(), 42);
}

// The fuzzer's seed packages (tests/fuzz/corpus/reader_fuzz) are built here
// and must read cleanly; KH_WRITE_READER_SEEDS=dir writes them out afresh.
TEST(FuzzSeeds, SeedPackagesReadCleanly) {
    std::vector<std::pair<std::string, fixture::Package>> seeds;
    // One package is changed step by step and copied into the list at each step, so a later seed
    // keeps what was set before it unless a line resets it.
    fixture::Package p = SmallPackage();
    p.settings.values["deletions"] = Value::List({{{"pattern", "*.old"}}});
    p.settings.values["shortcuts"] = Value::List({{{"target", "a.exe"}}});
    p.settings.values["closing_rules"] = Value::List({{{"class_pattern", "W"}}});
    p.settings.values["licence_texts"] = Value::Blobs({"L"});
    p.settings.values["copyright_position"] = 1;
    p.settings.values["background_picture"] = "BM";
    seeds.push_back({"masked", p});
    p.flags2 = pkg::kFlags2Cipher | pkg::kFlags2UninstallerImage;
    seeds.push_back({"enciphered", p});
    p.flags2 = 0;
    p.dataFromFile = true;
    p.chunkSize = 64;
    seeds.push_back({"from_file_chunks", p});
    p.dataFromFile = false;
    p.compressed = false;
    p.files[0].kind = 11;
    p.files[0].flags = 1;
    seeds.push_back({"stored", p});

    // The packages are read and checked in every run; files are written only when the variable
    // names a directory.
    const char* dir = std::getenv("KH_WRITE_READER_SEEDS");
    for (const auto& seed : seeds) {
        fixture::Layout layout;
        Bytes file = fixture::BuildInstaller(seed.second, &layout);
        Reader r(file);
        ASSERT_EQ(r.OpenAll(), 0) << seed.first;
        ASSERT_EQ(r.ReadRecords(), 0) << seed.first;
        if (!dir) continue;
        // Mode byte 1: the whole file; 0: the section alone.
        Bytes whole{1}, section{0};
        whole.insert(whole.end(), file.begin(), file.end());
        section.insert(section.end(), file.begin() + long(layout.sectionOffset), file.end());
        // Mode 2: the decoded parts (see reader_fuzz.cpp).
        fixture::Settings settings = seed.second.settings;
        // BuildInstaller sets this flag by itself, but here the settings block is built on its own
        // and has to be given it.
        if (seed.second.compressed) settings.values["product_flags"].number |= pkg::kFlagCompressedData;
        Bytes inflated = settings.Build(), items = fixture::ItemStream(seed.second.files);
        // The parts start with the mode, the cipher switch and the number of files, one byte each.
        // Then come the content sizes and the length of the settings block, each as two bytes with
        // the low one first, so 203 is written as 0xCB 0x00. The inflated settings and the item
        // stream follow. Two bytes reach to 65535, which limits how large a seed may be.
        Bytes parts{2, uint8_t(seed.second.flags2 & pkg::kFlags2Cipher ? 1 : 0), uint8_t(seed.second.files.size())};
        for (const auto& f : seed.second.files) parts.push_back(uint8_t(f.content.size())), parts.push_back(uint8_t(f.content.size() >> 8));
        parts.push_back(uint8_t(inflated.size()));
        parts.push_back(uint8_t(inflated.size() >> 8));
        parts.insert(parts.end(), inflated.begin(), inflated.end());
        parts.insert(parts.end(), items.begin(), items.end());
        for (auto& out : {std::make_pair(std::string("file_"), whole), std::make_pair(std::string("section_"), section),
                          std::make_pair(std::string("parts_"), parts)}) {
            std::string path = std::string(dir) + "/" + out.first + seed.first;
            // Binary mode, as text mode on Windows would turn each \n byte into \r\n and change
            // the seed.
            FILE* f = std::fopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr) << path;
            std::fwrite(out.second.data(), 1, out.second.size(), f);
            std::fclose(f);
        }
    }
}

}  // namespace
