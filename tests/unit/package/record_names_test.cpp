/*
 * Runs tables of names through HasForbiddenPart and IsPlainFileName and compares each verdict with
 * the row's expected one; EXPECT_EQ lets the loop go on after a mismatch, and the streamed name
 * tells which row failed.
 */
#include <gtest/gtest.h>

#include "package/record_names.h"

namespace {

struct NameCase {
    const char* name;
    // Passed as the second argument; the one row that sets it expects the ".." after %InstallDir%
    // to be accepted.
    bool allowDotDot;
    bool forbidden;
};

// Parts are judged whole, so "..name.txt" passes but "bin\..\x.txt" doesn't. Device names match in
// either case and with an extension, yet COM10 and CONSOLE pass.
const NameCase kNames[] = {
    {"readme.txt", false, false},
    {"bin\\deep\\tool.dat", false, false},
    {"..\\..\\Climbed\\plain.txt", false, true},
    {"bin\\..\\x.txt", false, true},
    {"%InstallDir%\\..\\Shared", true, false},
    {"...\\three dots.txt", false, false},
    {"..name.txt", false, false},
    {"CON", false, true},
    {"con.txt", false, true},
    {"sub\\NUL.txt", false, true},
    {"COM1.log", false, true},
    {"lpt9", false, true},
    {"aux .dat", false, true},
    {"COM0.txt", false, false},
    {"COM10.txt", false, false},
    {"CONSOLE.txt", false, false},
    {"CONIN$", false, true},
    {"icon.ico", false, false},
    {"", false, false},
};

TEST(RecordNames, DotDotPartsAndDeviceNamesAreForbidden) {
    for (const NameCase& c : kNames) {
        EXPECT_EQ(HasForbiddenPart(String(c.name), c.allowDotDot), c.forbidden) << c.name;
    }
}

// The uninstaller's name is joined to the uninstall folder: only a name
// that stays in it passes.
TEST(RecordNames, PlainFileNames) {
    // A leading '|' is accepted only with a name after it. Windows drops trailing dots and spaces,
    // so "un.exe." would name another file.
    struct Case {
        const char* name;
        bool plain;
    } cases[] = {
        {"Uninstall.exe", true},       {"Remove Demo.exe", true},    {"|Entfernen \xC3\xBC.exe", true},
        {"", false},                   {"|", false},                 {"..\\..\\windows\\x.exe", false},
        {"sub\\un.exe", false},        {"sub/un.exe", false},        {"C:un.exe", false},
        {"un.exe:stream", false},      {".", false},                 {"..", false},
        {"un.exe.", false},            {"un.exe ", false},           {"NUL.exe", false},
        {"a|b.exe", false},            {"un?.exe", false},           {"tab\tname.exe", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPlainFileName(String(c.name)), c.plain) << c.name;
}

}  // namespace
