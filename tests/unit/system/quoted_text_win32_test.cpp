/*
 * Checks that TakeQuotedText cuts one quoted text off the front of a string and leaves the
 * remainder for the next call.
 */
#include "system/quoted_text.h"

#include <gtest/gtest.h>

namespace {

TEST(QuotedText, TakesLeadingQuotedTexts) {
    struct Case {
        const char* rest;
        bool taken;
        const char* text;
        const char* left;
    } cases[] = {
        {"\"a b\" \"c\"", true, "a b", " \"c\""},
        {"\"say \"\"hi\"\"\";x", true, "say \"hi\"", ";x"},
        {"\"\"", true, "", ""},
        {"\"open", true, "open", ""},
        {" \"a\"", false, "", " \"a\""},
        {"", false, "", ""},
    };
    // Without a leading quote the input stays untouched. A missing closing quote takes everything
    // to the end.
    for (const Case& c : cases) {
        String rest(c.rest), text;
        EXPECT_EQ(c.taken, TakeQuotedText(rest, text)) << c.rest;
        EXPECT_STREQ(c.text, text.CStr()) << c.rest;
        EXPECT_STREQ(c.left, rest.CStr()) << c.rest;
    }
}

}  // namespace
