/*
 * Checks the text form in which a password hash is kept: a prefix, then iterations, salt and key
 * parted by dollar signs. Setting joins the parts as given, so the same helper makes sound and
 * broken texts for the parser. Formatting and the comparison of texts are tested after it.
 */
#include <gtest/gtest.h>

#include "package/password_format.h"

namespace {

// 64 hex digits, thus 32 bytes.
const char kKey[] = "00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF";

String Setting(const char* iterations, const char* salt, const char* key) {
    String s(pkg::kPasswordHashPrefix);
    s.Append(iterations);
    s.Append("$");
    s.Append(salt);
    s.Append("$");
    s.Append(key);
    return s;
}

TEST(PasswordFormat, ParsesOnlyTheWholeForm) {
    struct Case {
        const char* what;
        String setting;
        bool parses;
    };
    const Case cases[] = {
        {"complete", Setting("20000", "A1B2", kKey), true},
        {"no iterations", Setting("", "A1B2", kKey), false},
        {"zero iterations", Setting("0", "A1B2", kKey), false},
        {"iterations that would hang the page", Setting("99999999", "A1B2", kKey), false},
        {"odd salt", Setting("1", "A1B", kKey), false},
        {"salt not hex", Setting("1", "ZZ", kKey), false},
        {"short key", Setting("1", "A1", "0011"), false},
        {"extra part", Setting("1", "A1", "00$00"), false},
        {"plain password", String("Secret"), false},
    };
    for (const auto& c : cases) {
        // A new hash for each case, so that nothing from an earlier parse can carry over.
        pkg::PasswordHash hash;
        EXPECT_EQ(pkg::ParsePasswordHash(c.setting, hash), c.parses) << c.what;
    }
}

TEST(PasswordFormat, FormatsWhatItParses) {
    pkg::PasswordHash hash;
    ASSERT_TRUE(pkg::ParsePasswordHash(Setting("20000", "A1B2", kKey), hash));
    EXPECT_EQ(hash.iterations, 20000u);
    EXPECT_EQ(hash.salt.Len(), 2);
    // Four hex digits of salt are two bytes. The exact text comparison also fixes the capital
    // letters of the hex output.
    EXPECT_STREQ(pkg::FormatPasswordHash(hash).CStr(), Setting("20000", "A1B2", kKey).CStr());
}

// A common beginning is not enough: texts of different lengths are unequal, also when one is
// empty.
TEST(PasswordFormat, ConstantTimeEqualComparesWholeTexts) {
    EXPECT_TRUE(pkg::ConstantTimeEqual(String("abc"), String("abc")));
    EXPECT_FALSE(pkg::ConstantTimeEqual(String("abc"), String("abd")));
    EXPECT_FALSE(pkg::ConstantTimeEqual(String("abc"), String("abcd")));
    EXPECT_FALSE(pkg::ConstantTimeEqual(String(""), String("a")));
}

}  // namespace
