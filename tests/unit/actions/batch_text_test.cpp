#include "actions/batch_runner.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/unit/records/records_test_support.h"

namespace {

struct PauseCase {
    const char* text;
    const char* kept;
};

// Kept lines come back ending in CR LF, even a last line that had no line end. In the fourth case
// LF ends "PAUSE", CR ends "x", LF CR ends "Pause" and CR LF ends "y", which leaves "x" and "y".
const PauseCase kPauseCases[] = {
    {"echo a\r\npause\r\necho b", "echo a\r\necho b\r\n"},
    {"  @pause  \r\n", ""},
    {"\t@ PAUSE\t\r\n", ""},
    {"PAUSE\nx\rPause\n\ry\r\n", "x\r\ny\r\n"},          // LF, CR, LF CR and CR LF all end lines
    {"pause > nul\r\necho pause\r\n", "pause > nul\r\necho pause\r\n"},  // not the bare word
    {"@@pause\r\n", "@@pause\r\n"},                    // one "@" only
    {"", ""},
};

TEST(BatchText, RemovePauseLinesKeepsEverythingElseLineByLine) {
    for (const PauseCase& c : kPauseCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(std::string(c.kept), std::string(RemovePauseLines(String(c.text)).CStr()));
    }
    // A NUL ends a line too.
    String withNul("a", 1);
    // The NUL is appended separately because a C string literal would end at it.
    withNul.AppendChar(0);
    withNul.Append("pause");
    EXPECT_EQ(std::string("a\r\n"), std::string(RemovePauseLines(withNul).CStr()));
}

// chcp by its full path in the 32-bit system folder: the script may run in a
// folder where someone else put a chcp.com.
std::string CodePageLine(int codePage) {
    wchar_t folder[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_SYSTEMX86, nullptr, 0, folder);
    char narrow[MAX_PATH] = {};
    WideCharToMultiByte(1252, 0, folder, -1, narrow, MAX_PATH, "?", nullptr);
    return "@\"" + std::string(narrow) + "\\chcp.com\" " + std::to_string(codePage) + " >nul\r\n";
}

TEST(BatchText, TheCodePageLineFollowsTheContent) {
    std::string cp1252 = CodePageLine(1252), utf8 = CodePageLine(65001);
    String ascii(L"@echo off\r\n");
    EXPECT_EQ(cp1252 + "@echo off\r\n", EncodeBatchScript(ascii, true).CStr());
    EXPECT_EQ(cp1252 + "@echo off\r\n", EncodeBatchScript(ascii, false).CStr());
    String accented(L"echo caf\u00e9 \u20ac\r\n");
    EXPECT_EQ(utf8 + "echo caf\xc3\xa9 \xe2\x82\xac\r\n", EncodeBatchScript(accented, true).CStr());
    EXPECT_EQ(cp1252 + "echo caf\xe9 \x80\r\n", EncodeBatchScript(accented, false).CStr());
    String outside1252(L"echo \u0416\r\n");
    EXPECT_EQ(cp1252 + "echo ?\r\n", EncodeBatchScript(outside1252, false).CStr());
    // The program that line names is there.
    std::string chcp = cp1252.substr(2, cp1252.find('"', 2) - 2);
    EXPECT_NE(GetFileAttributesA(chcp.c_str()), INVALID_FILE_ATTRIBUTES) << chcp;
}

TEST(BatchText, CommandLineAdditionsStartOnALineOfTheirOwn) {
    struct Case {
        const char* text;
        const char* addition;
        const char* result;
    } const kCases[] = {
        {"echo a", "echo b\r\necho c", "echo a\r\necho b\r\necho c"},
        {"echo a\r\n", "echo b", "echo a\r\necho b"},
        {"echo a\n", "echo b", "echo a\necho b"},
        {"", "echo b", "echo b"},
        {"echo a", "", "echo a"},
    };
    // A line break is inserted only between two non-empty texts, and only if the first does not
    // end with one. A bare LF is enough, so "echo a\n" gets no second break.
    for (const Case& c : kCases) {
        String text(c.text);
        AppendBatchAddition(text, String(c.addition));
        EXPECT_STREQ(c.result, text.CStr());
    }
}

}  // namespace
