#include "install/package_data.h"

#include "install/session_values.h"
#include "package/corrupt_report.h"
#include "package/package_reader.h"

namespace {

// Item-stream bytes left after the last record, and data-area bytes no chunk
// consumed: either means the package holds more than its records.
constexpr int kCodeDataLeftUnread = 80;
constexpr int kCodeBufferedDataLeft = 83;

pkg::DataArea& Data() {
    static pkg::DataArea data;
    return data;
}

}  // namespace

void OpenDataArea() {
    int status = pkg::OpenDataArea(SessionPackage(), Settings(), Data());
    if (status != 0) {
        int32_t length = 0;
        int64_t position = 0;
        Data().FailedRead(length, position);
        pkg::ReportPackageFault(status, nullptr, length, position);
    }
}

void VerifyDataArea() {
    // The data-area checksum is verified while the area is opened; the
    // status texts around it keep their order for the user.
}

int PackageFileCount() { return SessionPackage().header.fileCount; }

void NextFileRecord(pkg::FileRecord& record) {
    int status = Data().Next(record);
    if (status != 0) pkg::ReportPackageFault(status);
}

void CheckDataAreaConsumed() {
    if (Data().UnreadBytes() != 0) pkg::ReportCorruptPackage(kCodeDataLeftUnread);
    if (Data().BufferedBytes() != 0) pkg::ReportCorruptPackage(kCodeBufferedDataLeft);
}

void CloseDataArea() { Data().Close(); }
