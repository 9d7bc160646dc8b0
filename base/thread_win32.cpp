/*
 * Builds the same two classes on Win32 critical sections and thread handles. Wait asks the kernel
 * handle, not done_, so a started thread counts as ended only once it has really exited. The
 * handle stays open until the next Start or the destructor closes it.
 */
#include "base/fr_thread.h"

#include <windows.h>

static_assert(sizeof(CRITICAL_SECTION) <= 64, "storage fits");

CriticalSection::CriticalSection() {
    InitializeCriticalSection((CRITICAL_SECTION*)storage_);
}

CriticalSection::~CriticalSection() {
    DeleteCriticalSection((CRITICAL_SECTION*)storage_);
}

void CriticalSection::Enter() {
    EnterCriticalSection((CRITICAL_SECTION*)storage_);
}

void CriticalSection::Leave() {
    LeaveCriticalSection((CRITICAL_SECTION*)storage_);
}

bool CriticalSection::TryEnter() {
    return TryEnterCriticalSection((CRITICAL_SECTION*)storage_) != FALSE;
}

struct ThreadEntry {
    static DWORD WINAPI Main(void* p) {
        Thread* self = (Thread*)p;
        self->exitCode_ = self->fn_(self->arg_);
        // Comes after exitCode_, and as a full barrier, so that whoever sees done_ set also sees
        // the code.
        InterlockedExchange(&self->done_, 1);
        return self->exitCode_;
    }
};

Thread::~Thread() {
    if (handle_) {
        Wait(-1);
        CloseHandle((HANDLE)handle_);
    }
}

bool Thread::Start(Function fn, void* arg) {
    if (handle_ && !Wait(0)) KH_THREAD_FATAL();
    if (handle_) CloseHandle((HANDLE)handle_);
    fn_ = fn;
    arg_ = arg;
    done_ = 0;
    exitCode_ = 0;
    // On failure the null handle makes Wait return true and IsRunning false.
    handle_ = CreateThread(nullptr, 0, ThreadEntry::Main, this, 0, nullptr);
    return handle_ != nullptr;
}

bool Thread::Wait(int timeoutMs) {
    if (!handle_) return true;
    return WaitForSingleObject((HANDLE)handle_, timeoutMs < 0 ? INFINITE : (DWORD)timeoutMs) ==
           WAIT_OBJECT_0;
}

bool Thread::IsRunning() {
    return handle_ && !Wait(0);
}
