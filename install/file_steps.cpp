#include "install/file_steps.h"

#include <windows.h>

#include "files/file_kinds.h"
#include "files/install_file.h"
#include "package/install_run.h"
#include "install/package_data.h"
#include "system/applets.h"
#include "system/fonts.h"
#include "system/msi_packages.h"
#include "ui/progress_window.h"

namespace {

constexpr int kFirstFilePercent = 28;
constexpr int kFilePercentSpan = 62;

// Fonts, MSI packages and applets are made known to the system right after
// their file is written, while the file list still runs.
void RegisterWrittenComponent(const pkg::FileRecord& record, const String& path) {
    switch (record.kind) {
        case kKindFont: RegisterFont(record.label, record.name, path); break;
        case kKindMsi:
            InstallMsiPackage(path, record.uiLevel, (record.flags & kFileRemoveMsiAtUninstall) != 0);
            break;
        case kKindControlPanel: RegisterControlPanelApplet(path, record.label); break;
        default: break;
    }
}

}  // namespace

void AcquirePackageData() {
    OpenDataArea();      // fatal "Error code 2" on a short read, code 46 on a wrong length
    WaitMinimumStepTime();
    SetProgressStatus(62);
    SetProgressPercent(21);
    VerifyDataArea();    // code 55
    WaitMinimumStepTime();
    SetProgressStatus(54);
    SetProgressPercent(26);
}

void InstallPackageFiles() {
    int count = PackageFileCount();
    int shownPercent = -1;
    for (int index = 0; index < count; ++index) {
        // The bar and the message queue cost more than writing a small file:
        // move the one only when it changes, pump the other once per tick.
        int percent = kFirstFilePercent + int((int64_t(index) * kFilePercentSpan) / count);
        if (percent != shownPercent) SetProgressPercent(shownPercent = percent);
        pkg::FileRecord record;
        NextFileRecord(record);  // every fault is the corrupt-package report
        String written;
        if (InstallFileRecord(record, &written)) RegisterWrittenComponent(record, written);
        ProcessMessagesOnTick();
    }
    CheckDataAreaConsumed();  // codes 80 and 83
    CloseDataArea();
    SetProgressPercent(91);
    SetProgressStatus(54);
}

void NotifyFontChange() {
    if (CurrentInstallRun().fontAdded) BroadcastFontChange();
}
