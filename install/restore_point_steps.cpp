#include "install/restore_point_steps.h"

#include "install/install_flags.h"
#include "package/session.h"
#include "uninstall/install_log.h"
#include "wizard/progress_window.h"

namespace {

constexpr int kRestorePointDescriptionMax = 255;

String RestorePointDescription() {
    String narrow = gSession.ProductNameA;
    if (!gSession.VersionA.IsEmpty()) narrow.AppendList(" ", gSession.VersionA.CStr(), nullptr);
    String wide;
    narrow.ToWide(wide);
    if (wide.WLen() > kRestorePointDescriptionMax) wide.SetLenW(kRestorePointDescriptionMax);
    return wide;
}

}  // namespace

void StartRestorePointStep() {
    if (!(gSession.ProductFlags2 & kRestorePoint)) return;
    SetProgressStatus(97);
    AppendLog("Creating restore point...");
    String reason;
    if (RestorePointBegin(RestorePointDescription(), reason)) {
        AppendLog("OK\r\n");
    } else {
        AppendLogConcat("FAILED\r\n", reason.CStr(), "\r\n\r\n", nullptr);
        gSession.ProductFlags2 &= ~kRestorePoint;  // nothing to commit at the end
    }
    SetProgressStatusText("");
}

void CommitRestorePointStep() {
    if (!(gSession.ProductFlags2 & kRestorePoint)) return;
    if (!RestorePointEnd()) AppendLog("Failed to commit restore point.\r\n");
}
