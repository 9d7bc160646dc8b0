/*
 * Checks the text form of the uninstall records, and the CSV fields used with it, in memory alone.
 * The CSV tests write a field and parse it back. The others fill an UninstallDataContent, pass it
 * through FormatUninstallData and ParseUninstallData and compare the result, or hand literal bytes
 * straight to the parser. MinimalContent is the common start for the tests that need the full set
 * of uninstaller strings.
 */
#include "package/csv.h"
#include "records/uninstall_data_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Decodes UTF-8 (code page 65001) into a wide String, because the string texts and the header are
// held wide while the other record fields are compared as narrow text.
String W(const char* ascii) {
    String wide;
    String(ascii).ToWide(wide, 65001);
    return wide;
}

// Copies by length, not up to the first zero byte, and gives gtest a type that it can compare and
// print.
std::string Str(const String& s) { return std::string(s.CStr(), s.Len()); }

// The breaks in front belong to the search text, so a match also proves the spacing before the
// section.
const char kCreatedHeader[] = "\r\n\r\n[Created]\r\n";

// Spaces at either end need quotes because the reader trims a bare field, as the next test shows
// with "  a ,  b". A quote inside a quoted field is doubled. Backslashes and inner spaces need
// nothing, so a plain path is written as it is.
TEST(Csv, FieldsAreQuotedOnlyWhenAReaderCouldMistakeThem) {
    struct Case {
        const char* field;
        const char* written;
    } cases[] = {
        {"plain", "plain"},         {"a,b", "\"a,b\""},       {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {" x", "\" x\""},           {"x ", "\"x \""},         {"'q", "\"'q\""},
        {"a;b", "\"a;b\""},         {"a|b", "\"a|b\""},       {"tab\there", "\"tab\there\""},
        {"C:\\Program Files\\A", "C:\\Program Files\\A"},   {"", ""},
    };
    for (const Case& c : cases) {
        String out;
        AppendCsvField(out, String(c.field));
        EXPECT_EQ(Str(out), c.written) << c.field;

        Vector<String> fields;
        // The return value is the number of fields. For a,b a result of 1 proves that the quoted
        // comma did not split the field, and for empty text it proves that one empty field is
        // read, not none.
        ASSERT_EQ(ParseCsvRecord(out, fields), 1) << c.field;
        EXPECT_EQ(Str(fields[0]), c.field) << "read back: " << c.field;
    }
}

TEST(Csv, RecordsAndTheirOddCorners) {
    Vector<String> one;
    one.Add(String());
    String out;
    AppendCsvRecord(out, one);
    // An empty field alone is written as nothing, but a record made of one empty field gets a pair
    // of quotes, so its line is not blank.
    EXPECT_EQ(Str(out), "\"\"\r\n");

    struct Case {
        const char* line;
        std::vector<std::string> fields;
    } cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"  a ,  b", {"a", "b"}},
        {"\"x,y\",z", {"x,y", "z"}},
        {"a,", {"a", ""}},
        {"\"he said \"\"no\"\"\",1", {"he said \"no\"", "1"}},
        {"", {""}},
    };
    // The count is the number of commas outside quotes plus one: "x,y",z has one such comma and
    // gives 2 fields, a, gives 2 with an empty last one, and an empty line gives 1.
    for (const Case& c : cases) {
        Vector<String> fields;
        ASSERT_EQ(ParseCsvRecord(String(c.line), fields), (int)c.fields.size()) << c.line;
        for (size_t i = 0; i < c.fields.size(); i++) EXPECT_EQ(Str(fields[(int)i]), c.fields[i]) << c.line;
    }
}

// Two removals, one text for each id in kUninstallerStrings and a header. The id table has no
// stored length; a negative entry ends it.
UninstallDataContent MinimalContent() {
    UninstallDataContent c;
    c.removals.Add(String("C:\\Product\\app.exe"));
    c.removals.Add(String("~C:\\Product"));
    for (int i = 0; pkg::kUninstallerStrings[i] >= 0; i++) {
        UninstallString& s = c.strings.AddNew();
        s.id = pkg::kUninstallerStrings[i];
        // The text carries its own id, so a text that came back under another id would not compare
        // equal. Format makes narrow text, which is then widened in place.
        s.text.Format("text %d", s.id);
        s.text.ToWide(s.text, 65001);
    }
    c.headerTextW = W("Header");
    return c;
}

TEST(UninstallDataText, PackageWithoutRegistrationsWritesRemovalsAndStringsOnly) {
    String bytes = FormatUninstallData(MinimalContent());
    // The ~escaped line stands directly under the header, before the first id. After it each text
    // takes two lines, its id behind ~ and its content behind =, so an id of 10 gives ~10 and then
    // =text 10.
    std::string expected = "C:\\Product\\app.exe\r\n~C:\\Product\r\n\r\n\r\n[Strings]\r\n~escaped\r\n";
    for (int i = 0; pkg::kUninstallerStrings[i] >= 0; i++) {
        expected += "~" + std::to_string(pkg::kUninstallerStrings[i]) + "\r\n=text " +
                    std::to_string(pkg::kUninstallerStrings[i]) + "\r\n";
    }
    // The header text has no section of its own; it goes last among the strings, under id 999.
    expected += "~999\r\n=Header\r\n";
    EXPECT_EQ(Str(bytes), expected);
    int count = 0;
    while (pkg::kUninstallerStrings[count] >= 0) count++;
    // The number of ids is fixed here so that the table cannot grow or shrink unnoticed; the tests
    // below expect the same 25 strings after parsing.
    EXPECT_EQ(count, 25);
}

TEST(UninstallDataText, EverySectionRoundTripsAndARewriteIsStable) {
    UninstallDataContent c = MinimalContent();
    // The values from here on strain the format they are stored in: a line break in a text, a
    // comma and quotes in a title, a leading space in an application, a comma inside an icon path.
    c.removals.Add(String("!\\HKLM\\Software\\Product\\Dir"));
    c.strings[0].text = W("Line one\r\nline two");
    pkg::AppClosingRule& r = c.closingRules.AddNew();
    r.classPattern = "Notepad*";
    r.titlePattern = "a, \"b\"";
    r.application = " Editor";
    r.kind = 2;
    AssociationRecord& a = c.associations.AddNew();
    a.extension = ".kh";
    a.progId = "Keelhold.Doc";
    a.verb = "open";
    a.icon = "C:\\Product\\app.exe,0";
    c.firewall.Add(String("8080;Server;1;"));
    c.inf.Add(String("C:\\Windows\\INF\\oem3.inf"));
    c.msi.Add(String("\"C:\\Product\\x.msi\",2"));
    c.registry.Add(String("\\HKLM\\SOFTWARE\\Cpls\\applet"));
    c.registry2Text = "\"HKLM\\Software\\Product\"\r\n";
    pkg::FileDeletion& kept = c.deletions.AddNew();
    kept.pattern = "%InstallDir%\\*.tmp";
    kept.dateCondition = 2;
    kept.date = "7-Mar-2024";
    kept.flags = 0x8;
    pkg::FileDeletion& installOnly = c.deletions.AddNew();
    installOnly.pattern = "old.dll";
    installOnly.flags = 0x4;

    String bytes = FormatUninstallData(c);
    UninstallDataContent read;
    ParseUninstallData(bytes, read);

    ASSERT_EQ(read.removals.Count(), 5); // three paths and the two blank lines before [Strings]
    EXPECT_EQ(Str(read.removals[2]), "!\\HKLM\\Software\\Product\\Dir");
    ASSERT_EQ(read.strings.Count(), 25);
    EXPECT_TRUE(read.strings[0].text.Equals(W("Line one\r\nline two")));
    EXPECT_TRUE(read.headerTextW.Equals(W("Header")));
    ASSERT_EQ(read.closingRules.Count(), 1);
    EXPECT_EQ(Str(read.closingRules[0].titlePattern), "a, \"b\"");
    EXPECT_EQ(Str(read.closingRules[0].application), " Editor");
    // The mask was not set on the rule that was written; it is derived from kind 2 while reading.
    EXPECT_EQ(read.closingRules[0].passMask, 4u);
    ASSERT_EQ(read.associations.Count(), 1);
    EXPECT_EQ(Str(read.associations[0].icon), "C:\\Product\\app.exe,0");
    // The record did not say what was created, so its line reads back as not knowing, which is
    // different from knowing that nothing was.
    EXPECT_FALSE(read.associations[0].createdKnown);
    EXPECT_EQ(read.firewall.Count(), 1);
    EXPECT_EQ(read.inf.Count(), 1);
    EXPECT_EQ(Str(read.msi[0]), "\"C:\\Product\\x.msi\",2");
    EXPECT_EQ(read.registry.Count(), 1);
    EXPECT_EQ(Str(read.registry2Text), "\"HKLM\\Software\\Product\"\r\n");
    // Two deletions went in. The one with flag 0x8 is written, the one with 0x4 is left out of the
    // file.
    ASSERT_EQ(read.deletions.Count(), 1);
    EXPECT_EQ(Str(read.deletions[0].date), "7-Mar-2024");
    EXPECT_EQ(read.deletions[0].dateCondition, 2u);

    // The uninstaller rewrites what it read; doing so twice changes nothing.
    read.removals.Clear();
    String once = FormatUninstallData(read);
    UninstallDataContent again;
    ParseUninstallData(once, again);
    // Parsing turns the blank lines before [Strings] into empty removals again, so they are
    // cleared a second time; otherwise the two contents would not start out alike.
    again.removals.Clear();
    EXPECT_EQ(Str(FormatUninstallData(again)), Str(once));
}

// A translation is no place for structure: whatever its lines say, a text
// reads back whole and adds nothing the uninstaller would act on; neither
// does a line record with a break in it.
TEST(UninstallDataText, NoTextCanStartALineTheReaderTakesForStructure) {
    // Section headers, an id line, and headers behind spaces or a tab are all things the reader
    // acts on elsewhere. The path holds the character pairs \n and \r and ends in a backslash:
    // since breaks are written as such pairs, real backslashes must come back as backslashes and
    // not as breaks.
    const char* texts[] = {
        "Removing...\r\n[Registry]\r\n\\HKLM\\SOFTWARE\\Other\\value",
        "A\r\n~15\r\nnot an id",
        "  [Firewall]\r\n\t[MSI]",
        "C:\\new\\readme \\r is not a break\\",
        "trailing break kept\r\n",
        "=starts like an escaped line",
        "",
    };
    UninstallDataContent c = MinimalContent();
    // Seven of the 25 strings are replaced, the empty one included; the others keep their
    // generated text and show that nothing spilled over into them.
    for (int i = 0; i < int(sizeof texts / sizeof texts[0]); i++) c.strings[i].text = W(texts[i]);
    // The header gets the very two lines that open the strings section.
    c.headerTextW = W("[Strings]\r\n~escaped");
    // Line records with a break in them cannot be written as one line.
    c.registry.Add(String("\\HKLM\\SOFTWARE\\Cpls\\applet\r\n[Firewall]\r\n47001;Other;3;0"));
    c.removals.Add(String("C:\\Product\\x.txt\r\n[MSI]\r\n\"C:\\Other\\other.msi\",2"));
    UninstallDataContent read;
    ParseUninstallData(FormatUninstallData(c), read);
    ASSERT_EQ(read.strings.Count(), 25);
    for (int i = 0; i < read.strings.Count(); i++) {
        EXPECT_EQ(read.strings[i].id, c.strings[i].id);
        EXPECT_TRUE(read.strings[i].text.Equals(c.strings[i].text)) << i;
    }
    EXPECT_TRUE(read.headerTextW.Equals(c.headerTextW));
    // The removal with breaks in it is left out whole. Had it been cut at its first break,
    // C:\Product\x.txt would make this 5.
    EXPECT_EQ(read.removals.Count(), 4);  // the two paths and the blank lines before [Strings]
    // The registry record is dropped in the same way, including its harmless first line, and the
    // [Firewall] and [MSI] lines hidden in the two records start no section.
    EXPECT_TRUE(read.registry.IsEmpty());
    EXPECT_TRUE(read.firewall.IsEmpty());
    EXPECT_TRUE(read.msi.IsEmpty());
}

// These inputs have no ~escaped line, so the texts stand bare, without a leading =. Such a text
// runs on until a line starting with ~, a section header or the end of the input. The line "~ B"
// ends the text A but names no usable id, so one string remains; "[Registry] x" counts as a header
// despite the words behind it.
TEST(UninstallDataText, ReaderEdgeCases) {
    struct Case {
        const char* what;
        const char* bytes;
        int strings, associations, rules;
        const char* firstString;
    } cases[] = {
        {"trailing break of a text is lost", "\r\n\r\n[Strings]\r\n~10\r\nfail\r\n\r\n~15\r\nx", 2, 0, 0, "fail"},
        {"a text line starting with ~ ends it", "[Strings]\r\n~10\r\nA\r\n~ B\r\n", 1, 0, 0, "A"},
        {"a header inside a text ends it", "[Strings]\r\n~10\r\nA\r\n[Registry] x\r\n", 1, 0, 0, "A"},
        {"ids outside 1..1000 are skipped", "[Strings]\r\n~0\r\nA\r\n~1001\r\nB\r\n~abc\r\n", 0, 0, 0, ""},
        {"no [Strings] section", "C:\\a.txt\r\n", 0, 0, 0, ""},
        {"association with an empty icon stays", "[Associations]\r\n.a~!~A.Doc~!~open~!~\r\n", 0, 1, 0, ""},
        {"association with an empty verb goes", "[Associations]\r\n.a~!~A.Doc~!~\r\n.b~!~B\r\n", 0, 0, 0, ""},
        {"closing rules need four fields", "[AutoClose]\r\na,b,c,1\r\na,b,c\r\na,b,c,0\r\n", 0, 0, 2, ""},
        {"lone CR and LF CR breaks", "[Strings]\r~10\n\rA\r", 1, 0, 0, "A"},
    };
    for (const Case& c : cases) {
        UninstallDataContent read;
        ParseUninstallData(String(c.bytes), read);
        EXPECT_EQ(read.strings.Count(), c.strings) << c.what;
        EXPECT_EQ(read.associations.Count(), c.associations) << c.what;
        EXPECT_EQ(read.closingRules.Count(), c.rules) << c.what;
        // Rows that expect no strings have no first text to compare.
        if (c.strings > 0) {
            EXPECT_TRUE(read.strings[0].text.Equals(W(c.firstString))) << c.what;
        }
    }
}

// Lines name the keys the installation created; lines of older
// installations, without that field, still read, and say they do not know.
TEST(UninstallDataText, AssociationsKnowWhatTheInstallationCreated) {
    // The optional fifth field starts with +, and the letters behind it become created. A lone +
    // means that the installation knows it created nothing. In that row the icon is empty but its
    // separators stay, since the fields are told apart by position.
    struct Case {
        const char* line;
        const char* icon;
        bool known;
        const char* created;
    } cases[] = {
        {".a~!~A.Doc~!~open~!~C:\\a.exe\r\n", "C:\\a.exe", false, ""},
        {".a~!~A.Doc~!~open~!~C:\\a.exe~!~+ecsvm\r\n", "C:\\a.exe", true, "ecsvm"},
        {".a~!~A.Doc~!~open~!~~!~+\r\n", "", true, ""},
    };
    for (const Case& c : cases) {
        String bytes("[Associations]\r\n");
        bytes.Append(c.line);
        UninstallDataContent read;
        ParseUninstallData(bytes, read);
        ASSERT_EQ(read.associations.Count(), 1) << c.line;
        const AssociationRecord& a = read.associations[0];
        EXPECT_EQ(Str(a.icon), c.icon) << c.line;
        EXPECT_EQ(a.createdKnown, c.known) << c.line;
        EXPECT_EQ(Str(a.created), c.created) << c.line;
        // Written back as read.
        UninstallDataContent again;
        ParseUninstallData(FormatUninstallData(read), again);
        ASSERT_EQ(again.associations.Count(), 1) << c.line;
        // The first and third rows both have an empty created, so this flag alone keeps them apart
        // after the rewrite.
        EXPECT_EQ(again.associations[0].createdKnown, c.known) << c.line;
        EXPECT_EQ(Str(again.associations[0].created), c.created) << c.line;
    }
}

TEST(UninstallDataText, ClosingRuleKindsGetTheirPassMask) {
    UninstallDataContent read;
    ParseUninstallData(String("[AutoClose]\r\na,,A,0\r\nb,,B,1\r\nc,,C,2\r\nd,,D,3\r\n"), read);
    ASSERT_EQ(read.closingRules.Count(), 4);
    // Kind is the fourth field. Kinds 0, 1 and 3 give mask 2, and kind 2 gives 4. The empty title
    // in each line does not make the rule invalid.
    const uint32_t masks[] = {2, 2, 4, 2};
    for (int i = 0; i < 4; i++) EXPECT_EQ(read.closingRules[i].passMask, masks[i]) << i;
}

// [Created] says the installation recorded what it made; the header alone
// says so when it made no key. Older files have no such section.
TEST(CreatedSection, MarksWhatTheInstallationMadeAndReadsBack) {
    struct Case {
        bool recorded;
        std::vector<const char*> keys;
    } cases[] = {
        {false, {}},
        {true, {}},  // the header alone: nothing in the registry was made
        {true, {"\\HKLM\\Software\\KH Maker", "\\HKU\\S-1-5-21-1\\Software\\KH Maker\\P"}},
    };
    for (const Case& c : cases) {
        UninstallDataContent content;
        content.removals.Add(String("~C:\\Product"));
        content.createdRecorded = c.recorded;
        for (const char* key : c.keys) content.createdKeys.Add(String(key));
        std::string bytes = Str(FormatUninstallData(content));
        SCOPED_TRACE(bytes);
        size_t header = bytes.find(kCreatedHeader);
        // This has to stop the test on failure. With the header missing, header would be npos, and
        // adding the 15 characters of kCreatedHeader below would wrap round to 14 and compare the
        // wrong part of the text.
        ASSERT_EQ(header != std::string::npos, c.recorded);
        if (c.recorded) {
            std::string lines;
            for (const char* key : c.keys) lines += std::string(key) + "\r\n";
            // The substring runs to the end of the text, so another section behind the keys, or a
            // last key without its line break, would fail here.
            EXPECT_EQ(bytes.substr(header + strlen(kCreatedHeader)), lines) << "the last section";
        }
        UninstallDataContent read;
        ParseUninstallData(String(bytes.c_str(), (int)bytes.size()), read);
        EXPECT_EQ(read.createdRecorded, c.recorded);
        ASSERT_EQ(read.createdKeys.Count(), (int)c.keys.size());
        for (size_t i = 0; i < c.keys.size(); ++i) EXPECT_EQ(Str(read.createdKeys[(int)i]), c.keys[i]);
    }
}

} // namespace
