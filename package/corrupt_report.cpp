#include "package/corrupt_report.h"

#include "base/memory.h"
#include "package/package_header.h"
#include "package/product.h"
#include "package/rollback_routine.h"

namespace pkg {

const char kCorruptPackageText[] =
    "This installation program is corrupt.  This is usually caused by a faulty download, but it can also be caused "
    "by a virus on your computer.  The installation cannot proceed.\r\n\r\nDelete the corrupted installer (to "
    "prevent caching), then re-download it.  If the problem persists, check your system for viruses.\r\n\r\nError "
    "code: %d";
const char kNoPackageText[] =
    "This program performs installations and uninstallations.\r\nThere is no installation data present.\r\nNo "
    "uninstallation parameters were specified.\r\n\r\nYou should not delete this program or execute it directly.";
const char kVersionMismatchText[] =
    "The installer version (31.0.6) does not match the version of %s (%s).  Close all applications and reinstall %s.";
const char kDataReadFailedText[] = "Error code 2: failed to read archive data\r\nsize=%d pos=%d";

namespace {

// Null until SetCorruptReportStrings is called; a report made earlier uses the built-in text.
const StringTable* gTable = nullptr;
const int* gLanguage = nullptr;

}  // namespace

void SetCorruptReportStrings(const StringTable* table, const int* languageIndex) {
    // The pointers are kept, not the contents, so both objects must still exist when a report is
    // made.
    gTable = table;
    gLanguage = languageIndex;
}

String CorruptReportFromTable(const StringTable& table, int language, int code) {
    // String 13 is package text: it is never used as a format, only its "%d" is filled.
    String text = table.Get(kStringCorruptPackage, language);
    // An empty result tells ReportCorruptPackage to use its built-in text.
    if (text.IsEmpty()) return text;
    String number;
    number.AppendIntW(code);
    const wchar16 placeholder[] = {'%', 'd', 0};
    // Plain replacement: with code 7 each %d becomes 7, while a %s in the package text stays as it
    // is.
    text.ReplaceAllW(placeholder, number.WStr());
    return text;
}

void ReportCorruptPackage(int code) {
    // Damage found once the run has changed the machine (the data left after
    // the files) must not leave a product without its uninstaller.
    RunRollbackRoutine();
    if (gTable) {
        String text = CorruptReportFromTable(*gTable, gLanguage ? *gLanguage : 0, code);
        if (!text.IsEmpty()) FatalW(text.WStr());
    }
    FatalFormat(kCorruptPackageText, code);
}

void ReportPackageFault(int status, const char* version, int length, long long position) {
    // The cases need no break because the fatal calls do not return.
    switch (status) {
        case kStatusNoPackage: Fatal(kNoPackageText);
        case kStatusVersionMismatch: {
            // The version text comes from the package: show a bounded, printable form.
            String shown;
            // Stops at 64 characters and shows bytes outside 0x20 to 0x7E as a question mark,
            // whether char is signed or not.
            for (const char* p = version ? version : ""; *p && shown.Len() < 64; ++p)
                shown.AppendChar(*p >= 0x20 && *p < 0x7F ? *p : '?');
            FatalFormat(kVersionMismatchText, kBuilderNameA, shown.CStr(), kBuilderNameA);
        }
        case kStatusDataReadFailed: FatalFormat(kDataReadFailedText, length, int(position));
        // Other statuses double as the error code shown to the user.
        default: ReportCorruptPackage(status);
    }
}

}  // namespace pkg
