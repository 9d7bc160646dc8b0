#include "wizard/single_instance.h"

#include <windows.h>

#include "package/product_flags.h"
#include "package/session_values.h"
#include "package/exit_routine.h"
#include "ui/message_boxes.h"

namespace {

constexpr wchar_t kMutexName[] = L"Keelhold KHW";

// Never closed: the system releases it when the process ends.
HANDLE gInstanceMutex = nullptr;

}  // namespace

void EnsureSingleInstance() {
    if (!HasProductFlag(pkg::kFlagSingleInstance)) return;
    gInstanceMutex = CreateMutexW(nullptr, FALSE, kMutexName);
    DWORD wait = gInstanceMutex ? WaitForSingleObject(gInstanceMutex, 0) : WAIT_FAILED;
    // An abandoned mutex is ours now: its last owner ended without releasing it.
    if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) return;
    ShowErrorMessage(LanguageString(91));
    ExitInstaller(1);
}
