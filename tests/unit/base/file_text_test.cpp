// The portable texts of the file layer: error texts, the legacy reboot list,
// version padding.

#include "base/file_error.h"
#include "base/file_version.h"
#include "base/reboot_list.h"

#include "tests/unit/base/path_test_util.h"

#include <gtest/gtest.h>

namespace {

TEST(FileErrorTexts, TableAndFallback) {
    EXPECT_STREQ(FileErrorText(0), "Success.");
    EXPECT_STREQ(FileErrorText(5), "The file is locked by another application.");
    EXPECT_STREQ(FileErrorText(13), "The file's Read-Only attribute is set.");
    EXPECT_STREQ(FileErrorText(20),
                 "The device is not ready (usually because no disk is inserted).");
    EXPECT_STREQ(FileErrorText(21), "The drive does not exist.");
    // 21 is the last code with a text of its own; the values just outside the table and one far
    // beyond it share the fallback.
    for (int unknown : {-1, 22, 1000}) {
        EXPECT_STREQ(FileErrorText(unknown), "An unknown error occurred.") << unknown;
    }
    EXPECT_EQ(U8(FileErrorTextW(12)), "Access denied.");
}

TEST(LegacyRebootList, OneHeaderNewestPairFirst) {
    // Each pair goes directly under the header, so B, added second, precedes A. A line break is
    // put before a new header just where the text lacks one, and an existing header is found
    // whatever its case.
    struct Case {
        const char* before;
        const char* expected;
    } cases[] = {
        {"", "[rename]\r\nB=b\r\nA=a"},
        {"[boot]\r\nx=1", "[boot]\r\nx=1\r\n[rename]\r\nB=b\r\nA=a"},
        {"[boot]\r\n", "[boot]\r\n[rename]\r\nB=b\r\nA=a"},
        {"[RENAME]\r\nOLD=old\r\n", "[RENAME]\r\nB=b\r\nA=a\r\nOLD=old\r\n"},
    };
    for (const auto& c : cases) {
        String text(c.before);
        reboot::InsertLegacyRename(text, String("A"), String("a"));
        reboot::InsertLegacyRename(text, String("B"), String("b"));
        EXPECT_EQ(Bytes(text), c.expected) << c.before;
    }
}

TEST(FileVersionText, CleanAndPad) {
    // A comma with its space becomes one dot, and the line break at the end is dropped.
    EXPECT_EQ(Bytes(file::CleanVersionText(String("1, 2, 30, 4\r\n"))), "1.2.30.4");
    EXPECT_EQ(Bytes(file::PadVersionText(String("1.2.30"))),
              "0000000001.0000000002.0000000030");
    // Letters count towards the ten places and turn to upper case: "0b" gets eight zeros and ends
    // in "0B".
    EXPECT_EQ(Bytes(file::PadVersionText(String("2.0b"))), "0000000002.00000000" "0B");
    // Empty text stays empty and does not become a field of zeros.
    EXPECT_EQ(Bytes(file::PadVersionText(String(""))), "");
    // Padded texts order as the versions do.
    EXPECT_LT(file::PadVersionText(String("1.9")).Compare(file::PadVersionText(String("1.10"))),
              0);
}

} // namespace
