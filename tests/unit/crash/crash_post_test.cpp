/*
 * Checks how a crash report becomes the fields of a message, and how exception codes become text.
 * Input fills in the fixed parts, so each test varies just the address and the comments, and
 * BuildCrashPost is judged by the exact strings it returns.
 */
#include "crash/crash_post.h"
#include "crash/exception_text.h"

#include <gtest/gtest.h>

namespace {

CrashPostInput Input(const char* email, const char* comments) {
    CrashPostInput in;
    in.report = "Exception: Integer divide by zero.\r\n";
    in.email = email;
    in.comments = comments;
    in.ownFileName = "setup.exe";
    // The trailing space and the blank line are deliberate: a blank line ends a header block, so
    // the result must have them trimmed before more headers follow.
    in.headerLine = "X-Orvane-Internal: 2 \r\n\r\n";
    in.fromAddress = "reports@example.com";
    return in;
}

TEST(CrashPost, FieldsWithAndWithoutAnAddressAndComments) {
    CrashPostFields plain = BuildCrashPost(Input("", ""));
    EXPECT_STREQ(plain.from.CStr(), "reports@example.com");
    EXPECT_STREQ(plain.subject.CStr(), "Exception - Installer 31.0.6: setup.exe");
    EXPECT_STREQ(plain.headers.CStr(), "X-Orvane-Internal: 2\r\n");
    EXPECT_STREQ(plain.body.CStr(), "Exception: Integer divide by zero.\r\n");

    CrashPostFields full = BuildCrashPost(Input(" me@example.com ", "steps"));
    EXPECT_STREQ(full.headers.CStr(),
                 "X-Orvane-Internal: 2\r\nX-Exception-Email: me@example.com\r\nReply-To: me@example.com\r\n");
    EXPECT_STREQ(full.body.CStr(),
                 "Exception: Integer divide by zero.\r\n\r\nEmail: me@example.com\r\n\r\nComments:\r\nsteps");
}

TEST(CrashPost, TheAddressCannotAddHeaderLines) {
    // Dropping the control characters joins the text into one line, so "Bcc" stays part of the
    // address and starts no header. An address of nothing but such characters comes out empty.
    CrashPostFields post = BuildCrashPost(Input("me@example.com\r\nBcc: all@example.com\x01\x7F", ""));
    EXPECT_STREQ(post.headers.CStr(), "X-Orvane-Internal: 2\r\nX-Exception-Email: me@example.comBcc: all@example.com"
                                      "\r\nReply-To: me@example.comBcc: all@example.com\r\n");
    EXPECT_TRUE(CleanEmailAddress(String("\r\n\t")).IsEmpty());
}

TEST(ExceptionText, KnownAndUnknownCodes) {
    EXPECT_STREQ(ExceptionText(0xC0000005), "Illegal memory access.");
    EXPECT_STREQ(ExceptionText(0xC0000094), "Integer divide by zero.");
    EXPECT_STREQ(ExceptionText(0xE06D7363), "Visual C++ structured exception handling.");
    // An unknown code gives an empty string, not a null pointer, which EXPECT_STREQ would tell
    // apart.
    EXPECT_STREQ(ExceptionText(0x12345678), "");
}

}  // namespace
