/*
 * Feeds small literal texts to the parsers for registry entry records and firewall entries and to
 * the window pattern matcher, then checks what comes back. The cases sit in tables whose text is
 * printed on failure, so a broken rule points at its own input.
 */
#include "package/text_records.h"

#include <gtest/gtest.h>

namespace {

TEST(RegistryEntryRecords, LinesAndQuotedFields) {
    Vector<RegistryEntryRecord> records = ReadRegistryEntryRecords(
        String("\\HKLM\\Software\\A\r\n\r\n \"\\HKCU\\Software\\B\", \"a, b\" ,1,\"say \"\"hi\"\"\",0,1\r\nx,y,z"));
    // Blank lines give no record, quoted fields keep their commas, and a doubled quote becomes
    // one. The last line needs no line break to count.
    ASSERT_EQ(records.Count(), 3);
    EXPECT_EQ(records[0].fields.Count(), 1);
    ASSERT_EQ(records[1].fields.Count(), 6);
    EXPECT_TRUE(records[1].fields[1].Equals("a, b"));
    EXPECT_TRUE(records[1].fields[3].Equals("say \"hi\""));
    EXPECT_EQ(records[2].fields.Count(), 3);
    EXPECT_TRUE(records[2].line.Equals("x,y,z"));
    // Lines holding just spaces or tabs count as blank too.
    EXPECT_EQ(ReadRegistryEntryRecords(String(" \r\n\t\r\n")).Count(), 0);
}

TEST(FirewallEntry, FourFieldsPortsAndPrograms) {
    struct Case {
        const char* line;
        bool valid;
        bool isPort;
        int port;
        int protocols;
        bool permanent;
    } cases[] = {
        {"8080;Web;3;0", true, true, 8080, 3, false},
        {"8080;Web;1;1", true, true, 8080, 1, true},
        {"%InstallDir%\\app.exe;App;0;0", true, false, 0, 0, false},
        {"app.exe;App;0;", true, false, 0, 0, false},  // empty flags: not permanent
        {"80a;Odd;1;0", true, false, 0, 1, false},      // not all digits: a program
        {"8080;Web;3", false, false, 0, 0, false},
        {"8080;Web;3;0;extra", false, false, 0, 0, false},
        {"", false, false, 0, 0, false},
    };
    for (const Case& c : cases) {
        FirewallEntry entry;
        ASSERT_EQ(c.valid, ParseFirewallEntry(String(c.line), entry)) << c.line;
        // A rejected line is checked for its return value alone, so the contents of entry after a
        // failure are left open.
        if (!c.valid) continue;
        EXPECT_EQ(c.isPort, entry.isPort) << c.line;
        EXPECT_EQ(c.port, entry.port) << c.line;
        EXPECT_EQ(c.protocols, entry.protocols) << c.line;
        EXPECT_EQ(c.permanent, entry.permanent) << c.line;
    }
}

// The star has its meaning at the front only: "a*" does not match "abc". Case counts in both
// forms, and a bare "*" matches any text because the empty rest is contained in it.
TEST(ClosingRulePatterns, LeadingStarMeansContains) {
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    } cases[] = {
        {"Notepad", "Notepad", true},   {"Notepad", "notepad", false}, {"Notepad", "Notepad2", false},
        {"*Editor", "My Editor - a.txt", true}, {"*Editor", "editor", false}, {"*", "anything", true},
        {"", "", true},                 {"", "x", false},              {"a*", "abc", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.matches, PatternMatches(String(c.pattern), c.text)) << c.pattern << " / " << c.text;
}

}  // namespace
