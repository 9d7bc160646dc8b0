#pragma once

// The form of a crash report post: "from", "body", "subject", "headers".

#include "base/fr_core.h"

struct CrashPostInput {
    String report;
    String email;        // as typed; control characters are dropped here
    String comments;
    String ownFileName;  // the installer's file name, for the subject
    String headerLine;   // the configured header line
    String fromAddress;  // the report address
};

// The address without CR, LF or any other control character, so that it
// cannot add header lines of its own; trimmed.
String CleanEmailAddress(const String& typed);

// The four form fields, in the order they are sent.
struct CrashPostFields {
    String from, body, subject, headers;
};

CrashPostFields BuildCrashPost(const CrashPostInput& input);
