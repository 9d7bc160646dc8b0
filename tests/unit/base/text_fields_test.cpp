/*
 * Checks that placeholders are replaced by plain search and copy, so neither the text nor a value
 * is ever treated as a format. Each fill takes one field and returns an object for the next fill,
 * and Text gives the result.
 */
#include "base/text_fields.h"

#include <gtest/gtest.h>

// Texts that would crash or leak the stack if they reached the formatter:
// each keeps every conversion but the one filled.
TEST(TextFields, FillsPlaceholdersInTurnAndLeavesEveryOtherConversion) {
    struct Case {
        const char* text;
        const char* expected;
    };
    Case cases[] = {
        {"Remove %s?", "Remove C:\\a%s.dll?"},
        {"%s%s%s%s%s%s%s%s%n", "C:\\a%s.dll%s%s%s%s%s%s%s%n"},
        {"no field here %d %x", "no field here %d %x"},
        {"", ""},
        {"%%s and %s", "%C:\\a%s.dll and %s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Even "%%s" has no escape meaning: the first "%s" is found at index 1, so the leading '%'
        // stays in front of the value.
        EXPECT_STREQ(TextFields(String(c.text)).Fill("%s", String("C:\\a%s.dll")).Text().CStr(), c.expected);
        String wide, value, expected;
        String(c.text).ToWide(wide, 1252);
        String("C:\\a%s.dll").ToWide(value, 1252);
        String(c.expected).ToWide(expected, 1252);
        EXPECT_TRUE(TextFields(wide).FillW(WSTR("%s"), value).Text().EqualsW(expected.WStr()));
    }
}

TEST(TextFields, SeveralFieldsGoLeftToRightAndAValueIsNeverSearchedAgain) {
    // The first "%s" receives a value that looks like a field itself. The next fill has to start
    // behind it, so "x" lands in the second field.
    String text = TextFields(String("need %d-bit, not %s %s"))
                      .FillInt("%d", 64)
                      .Fill("%s", String("%s"))
                      .Fill("%s", String("x"))
                      .Text();
    EXPECT_STREQ(text.CStr(), "need 64-bit, not %s x");
    String wide = TextFields(String(WSTR("%d of %d"))).FillIntW(WSTR("%d"), -3).FillIntW(WSTR("%d"), 9).Text();
    EXPECT_TRUE(wide.EqualsW(WSTR("-3 of 9")));
}
