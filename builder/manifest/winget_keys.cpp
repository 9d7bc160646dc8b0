/*
 * Lists the [winget] keys, tying those that hold a single text to the WingetDetails member that
 * stores it.
 */
#include "builder/manifest/winget_keys.h"

// The member pointers let a reader store any text key with one statement. winget.tags has a null
// pointer, so it must be tested for before use. Defaults are display texts; the real default
// locale is set in WingetDetails.
const WingetKey kWingetKeys[] = {
    {"winget.identifier", &WingetDetails::identifier, "publisher.product, without spaces", "package identifier, 2 to 8 parts joined by dots (`--id` overrides it)"},
    {"winget.locale", &WingetDetails::locale, "\"en-US\"", "locale of the texts below (PackageLocale), a BCP 47 tag"},
    {"winget.licence", &WingetDetails::licence, "required for a submission", "licence name or summary, 3 to 512 characters (License)"},
    {"winget.licence_url", &WingetDetails::licenceUrl, "\"\"", "http or https address of the licence (LicenseUrl)"},
    {"winget.short_description", &WingetDetails::shortDescription, "required for a submission", "what the product is, 3 to 256 characters (ShortDescription)"},
    {"winget.publisher_url", &WingetDetails::publisherUrl, "\"\"", "http or https address of the publisher's home page (PublisherUrl)"},
    {"winget.support_url", &WingetDetails::supportUrl, "\"\"", "http or https address of the publisher's support page (PublisherSupportUrl)"},
    {"winget.tags", nullptr, "[]", "search terms, at most 16 different ones of 1 to 40 characters (Tags)"},
};
const int kWingetKeyCount = sizeof(kWingetKeys) / sizeof(kWingetKeys[0]);
