/*
 * Turns the report, the user's input and the configured texts into the four form fields, adding
 * e-mail and comments only where they are not empty.
 */
#include "crash/crash_post.h"

String CleanEmailAddress(const String& typed) {
    String clean;
    for (int i = 0; i < typed.Len(); ++i) {
        unsigned char c = (unsigned char)typed.At(i);
        // Bytes from 0x80 up are kept, as they may be letters in the ANSI code page.
        if (c >= 0x20 && c != 0x7F) clean.AppendChar(char(c));
    }
    clean.Trim();
    return clean;
}

CrashPostFields BuildCrashPost(const CrashPostInput& input) {
    String email = CleanEmailAddress(input.email);
    String subject;
    subject.Format("Exception - Installer 31.0.6: %s", input.ownFileName.CStr());
    String headers(input.headerLine);
    // Trimmed first, then given one CRLF, so that the next header starts on its own line; an empty
    // header line adds nothing.
    headers.TrimRight();
    if (!headers.IsEmpty()) headers.Append("\r\n");
    if (!email.IsEmpty())
        headers.AppendList("X-Exception-Email: ", email.CStr(), "\r\nReply-To: ", email.CStr(), "\r\n", nullptr);
    String body(input.report);
    if (!email.IsEmpty()) body.AppendList("\r\nEmail: ", email.CStr(), "\r\n", nullptr);
    if (!input.comments.IsEmpty()) {
        body.Append("\r\nComments:\r\n");
        body.Append(input.comments);
    }
    CrashPostFields fields;
    fields.from = input.fromAddress;
    fields.body = body;
    fields.subject = subject;
    fields.headers = headers;
    return fields;
}
