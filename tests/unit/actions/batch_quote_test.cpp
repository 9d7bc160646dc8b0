/*
 * Checks that text put into a batch script stays data. The first test is a round trip: it writes
 * SET lines for awkward values, lets a real script dump the variables to a file, and compares the
 * dump with the originals. The other two compare the generated text directly and run nothing.
 */
#include "actions/batch_quote.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "tests/unit/records/records_test_support.h"

namespace {

// Values a user or a publisher can choose, each with something that cmd.exe
// would run, expand or drop if it reached a batch line bare.
const wchar_t* const kHostileValues[] = {
    L"C:\\Tom & Jerry",
    L"C:\\a & mkdir injected & b",
    L"C:\\100% sure %PATH% %%",
    L"C:\\caret^ ^^ (paren) x)",
    L"C:\\pipe | more < in > out",
    L"C:\\bang !PATH! !",
    L"12\" Ruler & mkdir injected2",
    L"a\"b&c|d\"e&(f)^",
    L"\"quoted\"",
    L"",
};

TEST(BatchQuote, SetLinesArriveVerbatimAndRunNothing) {
    ScratchFolder scratch;
    String script;
    script.AppendW(L"@echo off\r\n");
    for (int i = 0; i < int(ARRAYSIZE(kHostileValues)); ++i) {
        wchar_t name[16];
        wsprintfW(name, L"KHV%d", i);
        AppendBatchSetLineW(script, name, kHostileValues[i]);
    }
    // "set KHV" lists the variables whose names start with KHV. The redirection stands in front of
    // the command, so nothing before it can be taken for a handle number.
    script.AppendW(L">values.txt set KHV\r\n");
    RunScriptInFolder(scratch.Path(), script);

    String dump = ReadFileText(scratch.Path(L"values.txt"));
    for (int i = 0; i < int(ARRAYSIZE(kHostileValues)); ++i) {
        SCOPED_TRACE(i);
        wchar_t line[512];
        wsprintfW(line, L"KHV%d=%s\r\n", i, kHostileValues[i]);
        // Index 9 is the empty value. SET with nothing after the equals sign removes a variable,
        // so there is no line to compare.
        if (kHostileValues[i][0] == 0) {
            EXPECT_FALSE(dump.ContainsW(L"KHV9=")) << "an empty value leaves the variable unset";
            continue;
        }
        EXPECT_TRUE(dump.ContainsW((const wchar16*)line)) << NarrowForTest(dump);
    }
    // These are the folders that the "mkdir" parts of the values would create if cmd.exe ran them.
    EXPECT_FALSE(PathExists(scratch.Path(L"injected")));
    EXPECT_FALSE(PathExists(scratch.Path(L"injected2")));
}

TEST(BatchQuote, LineBreaksInAValueCannotStartACommand) {
    String script;
    AppendBatchSetLineW(script, L"X", L"a\r\nmkdir injected\nb");
    // CR and LF are dropped without a space in their place, so "a" and "mkdir" run together inside
    // one quoted SET.
    EXPECT_TRUE(script.EqualsW(L"SET \"X=amkdir injectedb\"\r\n")) << NarrowForTest(script);
}

TEST(BatchQuote, QuotedPathsDoublePercent) {
    String line(L"del ");
    AppendBatchQuotedW(line, L"C:\\50% off\\x.exe");
    EXPECT_TRUE(line.EqualsW(L"del \"C:\\50%% off\\x.exe\"")) << NarrowForTest(line);
}

}  // namespace
