/*
 * Builds CriticalSection and Thread on pthreads. Start makes or reuses a HostThread and runs the
 * function in ThreadEntry::Main, which publishes the exit code and done_ under the lock; Wait
 * sleeps on the condition until then and joins. The joined flag is handled outside the lock, so
 * Start, Wait, IsRunning and the destructor belong to one controlling thread at a time.
 */
#include "base/fr_thread.h"

#include <errno.h>
#include <new>
#include <pthread.h>
#include <time.h>

static_assert(sizeof(pthread_mutex_t) <= 64, "storage fits");

namespace {

struct HostThread {
    pthread_t id;
    pthread_mutex_t lock;
    pthread_cond_t ended;
    // True when id names no thread that still has to be joined.
    bool joined;
};

} // namespace

CriticalSection::CriticalSection() {
    // Recursive, like a Win32 critical section.
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init((pthread_mutex_t*)storage_, &attr);
    pthread_mutexattr_destroy(&attr);
}

CriticalSection::~CriticalSection() {
    pthread_mutex_destroy((pthread_mutex_t*)storage_);
}

void CriticalSection::Enter() {
    pthread_mutex_lock((pthread_mutex_t*)storage_);
}

void CriticalSection::Leave() {
    pthread_mutex_unlock((pthread_mutex_t*)storage_);
}

bool CriticalSection::TryEnter() {
    return pthread_mutex_trylock((pthread_mutex_t*)storage_) == 0;
}

struct ThreadEntry {
    static void* Main(void* p) {
        Thread* self = (Thread*)p;
        HostThread* t = (HostThread*)self->handle_;
        unsigned code = self->fn_(self->arg_);
        // Setting done_ under the lock keeps Wait from missing the broadcast between its test and
        // its sleep.
        pthread_mutex_lock(&t->lock);
        self->exitCode_ = code;
        self->done_ = 1;
        pthread_cond_broadcast(&t->ended);
        pthread_mutex_unlock(&t->lock);
        return nullptr;
    }
};

Thread::~Thread() {
    if (handle_) {
        // The thread uses the object and its lock until it ends, so both must outlive it.
        Wait(-1);
        HostThread* t = (HostThread*)handle_;
        pthread_mutex_destroy(&t->lock);
        pthread_cond_destroy(&t->ended);
        delete t;
    }
}

bool Thread::Start(Function fn, void* arg) {
    // Wait(0) also joins a finished thread, which frees id for reuse.
    if (handle_ && !Wait(0)) KH_THREAD_FATAL();
    HostThread* t = (HostThread*)handle_;
    if (!t) {
        t = new HostThread();
        pthread_mutex_init(&t->lock, nullptr);
        pthread_cond_init(&t->ended, nullptr);
        handle_ = t;
    }
    t->joined = false;
    fn_ = fn;
    arg_ = arg;
    done_ = 0;
    exitCode_ = 0;
    if (pthread_create(&t->id, nullptr, ThreadEntry::Main, this) != 0) {
        // Marked as ended, so that a later Wait returns true without joining a thread that never
        // began.
        t->joined = true;
        done_ = 1;
        return false;
    }
    return true;
}

bool Thread::Wait(int timeoutMs) {
    HostThread* t = (HostThread*)handle_;
    if (!t) return true;
    pthread_mutex_lock(&t->lock);
    if (timeoutMs < 0) {
        while (!done_) pthread_cond_wait(&t->ended, &t->lock);
    } else if (!done_) {
        timespec until;
        clock_gettime(CLOCK_REALTIME, &until);
        until.tv_sec += timeoutMs / 1000;
        until.tv_nsec += (long)(timeoutMs % 1000) * 1000000L;
        // The deadline is absolute: 1500 ms from 10.7 s gives 11 s and 1.2e9 ns, carried to 12.2
        // s.
        if (until.tv_nsec >= 1000000000L) until.tv_sec++, until.tv_nsec -= 1000000000L;
        // Spurious wake-ups go round again with the same deadline.
        while (!done_ && pthread_cond_timedwait(&t->ended, &t->lock, &until) != ETIMEDOUT) {}
    }
    bool ended = done_;
    pthread_mutex_unlock(&t->lock);
    if (ended && !t->joined) {
        pthread_join(t->id, nullptr);
        t->joined = true;
    }
    return ended;
}

bool Thread::IsRunning() {
    return handle_ && !Wait(0);
}
