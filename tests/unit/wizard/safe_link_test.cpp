/*
 * Checks three decisions of the wizard pages, each a plain function of its arguments: which
 * addresses a link may open, which Start menu folder names are accepted, and whether a typed
 * password fits the stored setting.
 */
#include <gtest/gtest.h>

#include "wizard/password_page.h"
#include "wizard/safe_link.h"
#include "wizard/start_menu_page.h"
#include "base/pbkdf2.h"
#include "package/password_format.h"

namespace {

TEST(SafeLink, OnlyWebAndMailAddressesOpen) {
    struct Case {
        const wchar_t* address;
        bool opens;
    };
    // The scheme is matched without regard to case and blanks around the address are ignored, but
    // a scheme with nothing after it is refused.
    const Case cases[] = {
        {L"https://example.com/licence", true},
        {L"HTTP://example.com", true},
        {L"mailto:legal@example.com", true},
        {L"  https://example.com  ", true},
        {L"http://", false},
        {L"file:///C:/Windows/System32/calc.exe", false},
        {L"C:\\Windows\\System32\\cmd.exe", false},
        {L"\\\\server\\share\\setup.exe", false},
        {L"javascript:alert(1)", false},
        {L"ms-settings:", false},
        {L"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsSafeLink(c.address), c.opens) << String(c.address).CStr();
}

TEST(StartMenuFolderName, ForbiddenCharactersAndBackslashes) {
    EXPECT_TRUE(StartMenuFolderAllowed(String(L"Example\\Demo")));
    // The last two names have an empty part, from a leading or a doubled backslash. A single
    // backslash between two names is allowed.
    const wchar_t* refused[] = {L"a/b", L"a\"b", L"a<b", L"a>b", L"a|b", L"a*b", L"a?b", L"a:b", L"a;b",
                                L"\\Demo", L"Example\\\\Demo"};
    for (const wchar_t* name : refused) EXPECT_FALSE(StartMenuFolderAllowed(String(name))) << String(name).CStr();
}

TEST(PasswordMatch, HashedAndPlainSettings) {
    pkg::PasswordHash hash;
    hash.iterations = 1000;
    hash.salt = String("0123456789abcdef");
    // The checks below mean nothing without a derived key, so a failure ends the test here.
    ASSERT_TRUE(DerivePbkdf2Sha256(String("Secret"), hash.salt, hash.iterations, pkg::kPasswordKeyBytes, hash.key));
    // The formatted text has to carry the salt and the iteration count, since PasswordMatches gets
    // nothing else to derive the key from.
    String hashed = pkg::FormatPasswordHash(hash);
    EXPECT_TRUE(PasswordMatches(String("Secret"), hashed));
    EXPECT_FALSE(PasswordMatches(String("secret"), hashed));
    EXPECT_FALSE(PasswordMatches(String(""), hashed));
    // A setting that is not in the hash format is compared as plain text, where a trailing blank
    // counts.
    EXPECT_TRUE(PasswordMatches(String("Secret"), String("Secret")));
    EXPECT_FALSE(PasswordMatches(String("Secret "), String("Secret")));
    // A damaged hash matches nothing, not even its own text.
    String damaged = hashed.Substr(0, hashed.Len() - 2);
    // Both arguments are equal, so falling back to the plain comparison would accept the stored
    // text itself as the password.
    EXPECT_FALSE(PasswordMatches(damaged, damaged));
}

}  // namespace
