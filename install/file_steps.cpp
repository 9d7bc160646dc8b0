#include "install/file_steps.h"

#include <windows.h>

#include "install/files.h"
#include "install/install_run.h"
#include "package/corrupt.h"
#include "package/file_record.h"
#include "package/reader.h"
#include "package/session.h"
#include "wizard/progress_window.h"

namespace {

constexpr int kFirstFilePercent = 28;
constexpr int kFilePercentSpan = 62;

}  // namespace

void AcquirePackageData() {
    PackageReader& reader = CurrentPackageReader();
    reader.LoadDataArea();       // fatal "Error code 2" on a short read, code 46 on a wrong length
    WaitMinimumStepTime();
    SetProgressStatus(62);
    SetProgressPercent(21);
    reader.VerifyDataArea();     // code 55
    WaitMinimumStepTime();
    SetProgressStatus(54);
    SetProgressPercent(26);
}

void InstallPackageFiles() {
    PackageReader& reader = CurrentPackageReader();
    int count = reader.FileCount();
    for (int index = 0; index < count; ++index) {
        SetProgressPercent(kFirstFilePercent + (index * kFilePercentSpan) / count);
        FileRecord record;
        while (!reader.NextFileRecord(index, record)) {
            SetProgressStatus(29);  // a new chunk of file data is being read
        }
        InstallFileRecord(record);
        ProcessPendingMessages();
    }
    reader.CheckAllDataConsumed();  // codes 80 and 83
    SetProgressPercent(91);
    SetProgressStatus(54);
}

void NotifyFontChange() {
    if (!CurrentInstallRun().fontAdded) return;
    SendMessageTimeoutW(HWND_BROADCAST, WM_FONTCHANGE, 0, 0, SMTO_ABORTIFHUNG, 1000, nullptr);
}
