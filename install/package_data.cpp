#include "install/package_data.h"

#include "package/session_values.h"
#include "package/corrupt_report.h"
#include "package/installer_package.h"

namespace {

// Data-area bytes no chunk took, and decoded item-stream bytes no record
// took: either means the package holds more than its records say.
constexpr int kCodeDataLeftUnread = 80;
constexpr int kCodeBufferedDataLeft = 83;

}  // namespace

void OpenDataArea() { pkg::OpenPackageData(SessionInstaller()); }

void VerifyDataArea() {
    // The data-area checksum is verified while the area is opened; the
    // status texts around it keep their order for the user.
}

int PackageFileCount() { return SessionInstaller().FileCount(); }

void NextFileRecord(pkg::FileRecord& record) { pkg::NextFileRecord(SessionInstaller(), record); }

void CheckDataAreaConsumed() {
    pkg::DataArea& data = SessionInstaller().data;
    if (int code = data.FinishRecord()) pkg::ReportPackageFault(code);  // a last record nobody read
    if (data.UnreadBytes() != 0) pkg::ReportCorruptPackage(kCodeDataLeftUnread);
    if (data.BufferedBytes() != 0) pkg::ReportCorruptPackage(kCodeBufferedDataLeft);
}

void CloseDataArea() { pkg::ClosePackageData(SessionInstaller()); }
