/*
 * Brackets the installation with a system restore point. The two steps share one option bit: a
 * failed start clears it, so the commit step does not end a restore point that was never begun.
 */
#include "install/restore_point_steps.h"

#include "base/restore_point.h"

#include "package/product_flags.h"
#include "package/session_values.h"
#include "records/install_log.h"
#include "ui/progress_window.h"

namespace {

constexpr int kRestorePointDescriptionMax = 255;

String RestorePointDescription() {
    String narrow = ProductNameA();
    if (!VersionA().IsEmpty()) narrow.AppendList(" ", VersionA().CStr(), nullptr);
    String wide;
    narrow.ToWide(wide);
    // Cut after the conversion, so that the limit counts UTF-16 units and not bytes of the narrow
    // text.
    if (wide.WLen() > kRestorePointDescriptionMax) wide.SetLenW(kRestorePointDescriptionMax);
    return wide;
}

}  // namespace

void StartRestorePointStep() {
    if (!(ProductFlags2() & pkg::kFlags2RestorePoint)) return;
    SetProgressStatus(97);
    // Left without a line end; the OK or FAILED below completes the same log line.
    AppendLog("Creating restore point...");
    String reason;
    if (BeginRestorePoint(RestorePointDescription().WStr(), &reason)) {
        AppendLog("OK\r\n");
    } else {
        AppendLogConcat("FAILED\r\n", reason.CStr(), "\r\n\r\n", nullptr);
        ProductFlags2() &= ~pkg::kFlags2RestorePoint;  // nothing to commit at the end
    }
    SetProgressStatusText(String());
}

void CommitRestorePointStep() {
    if (!(ProductFlags2() & pkg::kFlags2RestorePoint)) return;
    // A failed commit is logged and does not stop the finishing steps.
    if (!EndRestorePoint()) AppendLog("Failed to commit restore point.\r\n");
}
