/*
 * Ties each [crash] key to the string number it fills, the value it takes when left out and its
 * text in the key reference; the count follows from the array's size.
 */
#include "builder/manifest/crash_keys.h"

#include "package/string_table.h"

const CrashKey kCrashKeys[] = {
    {"crash.contact", pkg::kStringCrashContact, "", "who the crash dialog asks the user to inform; the publisher when empty"},
    {"crash.report_address", pkg::kStringCrashAddress, "", "address sent as the report's \"from\"; \"Inform Us\" is offered only with it and an endpoint"},
    {"crash.endpoint", pkg::kStringCrashEndpoint, "", "http:// or https:// URL that crash reports are posted to; nothing is sent when empty"},
    {"crash.header", pkg::kStringCrashHeader, "X-Orvane-Internal: 2", "header line sent with every report"},
};
const int kCrashKeyCount = sizeof(kCrashKeys) / sizeof(kCrashKeys[0]);
