#include "crash/crash_filter.h"

#include "base/fr_thread.h"

namespace {

// The handler builds the report and shows a dialog: more stack than a
// thread that overflowed its own has left, so it runs on a thread of its own.
constexpr SIZE_T kHandlerStack = 1 << 20;

CrashHandler gHandler = nullptr;
uint32_t gMainThreadId = 0;
volatile LONG gActive = 0;         // a filter is running
volatile LONG gHandlerClaimed = 0; // the one report has been claimed
volatile DWORD gHandlerThread = 0;  // the thread the handler runs on
volatile DWORD gReportingThread = 0;  // the thread whose fault is reported

struct HandlerCall {
    CrashRecord record;
    LONG result = EXCEPTION_EXECUTE_HANDLER;
};

DWORD WINAPI RunHandler(void* arg) {
    HandlerCall* call = static_cast<HandlerCall*>(arg);
    gHandlerThread = GetCurrentThreadId();
    call->result = gHandler(call->record);
    return 0;
}

bool PassedOn(DWORD code) {
    return code == EXCEPTION_BREAKPOINT || code == EXCEPTION_SINGLE_STEP ||
           code == EXCEPTION_NONCONTINUABLE_EXCEPTION || code == 0xE06D7363;
}

void FillRecord(const EXCEPTION_POINTERS* info, CrashRecord& record) {
    const EXCEPTION_RECORD* e = info->ExceptionRecord;
    record.code = e->ExceptionCode;
    record.continuable = (e->ExceptionFlags & EXCEPTION_NONCONTINUABLE) == 0;
    record.codeAddress = uint32_t(uintptr_t(e->ExceptionAddress));
    if (e->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && e->NumberParameters >= 2) {
        record.writeAccess = e->ExceptionInformation[0] != 0;
        record.memoryAddress = uint32_t(e->ExceptionInformation[1]);
    }
    record.threadId = GetCurrentThreadId();
    if (info->ContextRecord) record.context = *info->ContextRecord;
}

LONG WINAPI Filter(EXCEPTION_POINTERS* info) {
    InterlockedIncrement(&gActive);
    LONG verdict = EXCEPTION_CONTINUE_SEARCH;
    DWORD code = info->ExceptionRecord->ExceptionCode;
    if (PassedOn(code)) {
        verdict = EXCEPTION_CONTINUE_SEARCH;
    } else if (IsThreadHandledQuietly(GetCurrentThreadId())) {
        verdict = EXCEPTION_EXECUTE_HANDLER;
    } else if (gHandler && InterlockedExchange(&gHandlerClaimed, 1) == 0) {
        // Static: after a stack overflow there is no room for it here.
        static HandlerCall call;
        gReportingThread = GetCurrentThreadId();
        FillRecord(info, call.record);
        HANDLE thread = CreateThread(nullptr, kHandlerStack, RunHandler, &call, 0, nullptr);
        if (thread) {
            WaitForSingleObject(thread, INFINITE);
            CloseHandle(thread);
        } else {
            call.result = gHandler(call.record);
        }
        verdict = call.result;
    } else if (gHandler && GetCurrentThreadId() == gHandlerThread) {
        verdict = EXCEPTION_EXECUTE_HANDLER;  // the handler itself failed: end without a report
    } else if (gHandler) {
        // Another thread faulted while the report is up: it gets none and
        // waits for the process to end with the first.
        for (;;) Sleep(INFINITE);
    }
    InterlockedDecrement(&gActive);
    return verdict;
}

}  // namespace

void InstallCrashFilter(CrashHandler handler) {
    gHandler = handler;
    gMainThreadId = GetCurrentThreadId();
    SetUnhandledExceptionFilter(Filter);
}

uint32_t MainThreadId() { return gMainThreadId; }

void WaitForCrashReport() {
    if (!gHandlerClaimed) return;
    DWORD self = GetCurrentThreadId();
    if (self == gReportingThread || self == gHandlerThread) return;
    for (;;) Sleep(INFINITE);
}
