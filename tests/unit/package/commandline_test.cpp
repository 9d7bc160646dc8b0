/*
 * Feeds whole command lines to the parser and checks what lands in the InstallSession or in the
 * problem text. Parse turns UTF-8 literals into the wide text the parser takes and brings the
 * message back as UTF-8, so the tables can hold plain byte strings. Table tests make a fresh
 * session for each row, because parsed fields would carry over. The later tests call the directory
 * check, atom splitting, program name removal and usage text directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "package/commandline.h"
#include "package/session.h"

namespace {

String W(const char* utf8) {
    String w;
    String(utf8).ToWide(w, platform::kCpUtf8);
    return w;
}

std::string Utf8(const String& wide) {
    String u;
    wide.ToNarrow(u, platform::kCpUtf8, nullptr);
    return u.CStr();
}

struct Parsed {
    bool ok;
    std::string problem;
};

Parsed Parse(const char* args, InstallSession& s) {
    String problem;
    bool ok = ParseCommandLine(W(args), s, problem);
    return {ok, Utf8(problem)};
}

TEST(CommandLine, AtomsSetTheirFields) {
    struct Case {
        const char* args;
        String InstallSession::*field;
        bool wide;
        const char* expected;
    };
    // An unclosed quote is not an error: after /d: it stays in the value, after /r: it is dropped.
    // In /r: backticks become inner quotes, and a doubled quote inside a quoted value gives one.
    // The narrow directory holds Ü as '|' plus UTF-8, while the narrow product name is in code
    // page 1252, where Ü is \xDC and Ω becomes a question mark.
    const Case cases[] = {
        {"/d:\"C:\\Program Files\\App\"", &InstallSession::InstallDirW, true, "C:\\Program Files\\App"},
        {"-D:C:\\Plain", &InstallSession::InstallDirW, true, "C:\\Plain"},
        {"/d:\"C:\\Open", &InstallSession::InstallDirW, true, "\"C:\\Open"},
        {"/d:\"", &InstallSession::InstallDirW, true, "\""},
        {"/d:\"C:\\Ü\"", &InstallSession::InstallDirA, false, "|C:\\\xC3\x9C"},
        {"/d:C:\\x", &InstallSession::InstallDirA, false, "C:\\x"},
        {"/n:\"My App\"", &InstallSession::ProductNameW, true, "My App"},
        {"/N:\"Ü Ω\"", &InstallSession::ProductNameA, false, "\xDC ?"},
        {"/u:\"My App\"", &InstallSession::uninstallName, false, "My App"},
        {"/u:\"\xEF\xBC\x82x\"", &InstallSession::uninstallName, false, "?x"},  // no best fit: U+FF02 is no quote
        {"/uninstall:\"My App\"", &InstallSession::uninstallName, false, ""},
        {"/r:\"C:\\a.exe `x y`\"", &InstallSession::runAfterW, true, "C:\\a.exe \"x y\""},
        {"/r:\"noquote", &InstallSession::runAfterW, true, "noquote"},
        {"/d:\"a\"\"b\"", &InstallSession::InstallDirW, true, "a\"b"},
        {"/d:\"first\" /d:\"second\"", &InstallSession::InstallDirW, true, "second"},
        {"/d:\"with space\"\t/a", &InstallSession::InstallDirW, true, "with space"},
    };
    for (const Case& c : cases) {
        InstallSession s;
        Parsed p = Parse(c.args, s);
        ASSERT_TRUE(p.ok) << c.args << ": " << p.problem;
        const String& value = s.*(c.field);
        // Narrow fields are compared byte for byte, as a conversion would hide which encoding they
        // were stored in.
        EXPECT_EQ(c.wide ? Utf8(value) : std::string(value.CStr()), c.expected) << c.args;
    }
}

TEST(CommandLine, BatchAtomsFillTheirOwnSlot) {
    InstallSession s;
    // The digit minus one is the slot, whatever order the atoms come in. Each pair of tildes
    // becomes one line break, so four tildes give two.
    ASSERT_TRUE(Parse("/b2:\"two\" -B3:\"three~~~~x\" /b1:\"one \xEF\xBC\x86\"", s).ok);
    EXPECT_STREQ(s.batchAdditions[0].CStr(), "one ?");  // a full-width "&" stays harmless
    EXPECT_STREQ(s.batchAdditions[1].CStr(), "two");
    EXPECT_STREQ(s.batchAdditions[2].CStr(), "three\r\n\r\nx");
}

TEST(CommandLine, FlagsAndModes) {
    struct Case {
        const char* args;
        bool automatic, uninstall, minimized;
    };
    // /Update counts as /u and sets uninstall mode. A lone slash or dash and a blank line set
    // nothing and still succeed.
    const Case cases[] = {
        {"/a", true, false, false},     {"-A", true, false, false},
        {"/MIN", false, false, true},   {"-min /a", true, false, true},
        {"/u", false, true, false},     {"/Update", false, true, false},
        {"/ -", false, false, false},   {"", false, false, false},
        {"   \t ", false, false, false},
    };
    for (const Case& c : cases) {
        InstallSession s;
        ASSERT_TRUE(Parse(c.args, s).ok) << c.args;
        EXPECT_EQ(s.automaticMode, c.automatic) << c.args;
        EXPECT_EQ(s.uninstallMode, c.uninstall) << c.args;
        EXPECT_EQ(s.startMinimized, c.minimized) << c.args;
    }
}

TEST(CommandLine, FaultsGiveTheUsageMessage) {
    struct Case {
        const char* args;
        const char* problem;
    };
    // The first two rows do not start with a slash or dash (the second starts with its quote), so
    // they are unexpected parameters; the others start like atoms but have no valid form. The
    // message repeats just the faulty atom, quotes included.
    const Case cases[] = {
        {"setup", "Unexpected command line parameter:\r\nsetup"},
        {"/a \"/d:x y\"", "Unexpected command line parameter:\r\n\"/d:x y\""},
        {"/ab", "Illegal command line atom:\r\n/ab"},
        {"/n", "Illegal command line atom:\r\n/n"},
        {"-r:noquote", "Illegal command line atom:\r\n-r:noquote"},
        {"/b4:\"x\"", "Illegal command line atom:\r\n/b4:\"x\""},
        {"/x:\"a b\" /a", "Illegal command line atom:\r\n/x:\"a b\""},
    };
    for (const Case& c : cases) {
        InstallSession s;
        Parsed p = Parse(c.args, s);
        EXPECT_FALSE(p.ok) << c.args;
        EXPECT_EQ(p.problem, c.problem) << c.args;
    }
}

// A relative /d: would install beside wherever the installer was started
// and register an uninstaller no one can run; only full paths pass.
TEST(CommandLine, DirectoryMustBeAFullPath) {
    struct Case {
        const char* args;
        bool full;
    };
    const Case cases[] = {
        {"/a", true},
        {"/d:\"C:\\Program Files\\App\"", true},
        {"/d:\\\\server\\share\\App", true},
        {"/d:\"\"", true},  // empty: no directory given
        {"/d:RelProduct", false},
        {"/d:..\\Up", false},
        {"/d:C:Product", false},
        {"/d:\\Product", false},
        {"/d:\"C:\\Open", false},
    };
    for (const Case& c : cases) {
        InstallSession s;
        // Parsing accepts a relative directory; the refusal comes from the separate check below.
        // The unclosed quote also passes here and stays in front of C:\Open, so the check does not
        // see a full path.
        ASSERT_TRUE(Parse(c.args, s).ok) << c.args;
        String problem;
        EXPECT_EQ(CheckCommandLineDirectory(s, problem), c.full) << c.args;
        if (!c.full)
            EXPECT_EQ(Utf8(problem), "The installation directory must be a full path, such as "
                                     "C:\\Program Files\\Product:\r\n" + Utf8(s.InstallDirW)) << c.args;
    }
}

TEST(CommandLine, OnlyNineteenAtomsAreExamined) {
    std::string args;
    // Fills all but one of the examined places. /MIN in the last place takes effect and the bad
    // atom behind it goes unnoticed; swapped, the bad atom is seen and fails the line.
    for (int i = 0; i < kMaxCommandLineAtoms - 1; i++) args += "/a ";
    InstallSession s;
    EXPECT_TRUE(Parse((args + "/MIN illegal").c_str(), s).ok);
    EXPECT_TRUE(s.startMinimized);
    InstallSession t;
    EXPECT_FALSE(Parse((args + "illegal /MIN").c_str(), t).ok);
}

TEST(CommandLine, AtomsKeepQuotedSeparators) {
    // Each call takes one atom off the front of args. Blanks, tabs and line ends separate atoms
    // only outside quotes, and a doubled quote comes out as one without ending the quoted part.
    String args = W("  /d:\"a b\"\t-x:\"c \"\"d\"\" e\"f\r\n/last");
    String atom;
    std::string atoms;
    while (NextCommandLineAtom(args, atom)) atoms += Utf8(atom) + "|";
    EXPECT_EQ(atoms, "/d:\"a b\"|-x:\"c \"d\" e\"f|/last|");
}

TEST(CommandLine, ArgumentsLoseTheProgramAtom) {
    const struct {
        const char* process;
        const char* args;
    } cases[] = {
        {"\"C:\\Program Files\\setup.exe\"  /a /d:\"x\" \r\n", "/a /d:\"x\""},
        {"setup.exe", ""},
        {"C:\\setup.exe\t-u:\"P\"", "-u:\"P\""},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8(CommandLineArguments(W(c.process).WStr())), c.args) << c.process;
}

TEST(CommandLine, UsageReportNamesTheInstallerFile) {
    String text = UsageReportText(kUsageProductNameRequired, W("C:\\Downloads\\my setup.exe").WStr());
    std::string t = Utf8(text);
    EXPECT_EQ(t.rfind("Product name required\r\n\r\nUsage:\r\nmy setup.exe [/a] [/b1:\"commands\"]", 0), 0u) << t;
    EXPECT_NE(t.find("\r\n\r\n/a                  \tAutomatic mode.\r\n/d:\"dir\"        \tOverride installation"),
              std::string::npos);
    const std::string last = "\r\n/r:\"program\"\tRun the specified program after a successful installation.";
    // Guards the subtraction below, which would wrap around for a text shorter than the expected
    // ending.
    ASSERT_GT(t.size(), last.size());
    EXPECT_EQ(t.substr(t.size() - last.size()), last);
}

}  // namespace
