#pragma once

// Threads and locks: a critical section, its scoped holder and a thread
// object. Misuse (starting a running thread, destroying one that still runs)
// is an internal fatal error of module fr_thread.

#include "base/memory.h"

#include <stdint.h>

class CriticalSection {
  public:
    CriticalSection();
    ~CriticalSection();
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;
    void Enter();
    void Leave();
    bool TryEnter();

  private:
    alignas(8) unsigned char storage_[64]; // CRITICAL_SECTION / pthread_mutex_t
};

class ScopedLock {
  public:
    explicit ScopedLock(CriticalSection& cs) : cs_(cs) { cs_.Enter(); }
    ~ScopedLock() { cs_.Leave(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

  private:
    CriticalSection& cs_;
};

class Thread {
  public:
    typedef unsigned (*Function)(void* arg);

    Thread() = default;
    // Waits for a running thread to end.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Runs fn(arg) on a new thread; false when the system refused.
    bool Start(Function fn, void* arg);
    // Waits up to timeoutMs (-1: for ever); true when the thread has ended.
    bool Wait(int timeoutMs = -1);
    bool IsRunning();
    // The function's result once it ended.
    unsigned ExitCode() const { return exitCode_; }

  private:
    static void Run(Thread* self);

    Function fn_ = nullptr;
    void* arg_ = nullptr;
    void* handle_ = nullptr; // HANDLE / heap pthread_t
    volatile unsigned exitCode_ = 0;
    volatile long done_ = 0;
    friend struct ThreadEntry;
};

// Threads whose unhandled exceptions end them without a crash report (the
// crash filter asks): a set of thread ids under its own lock.
void MarkThreadHandledQuietly(uint32_t threadId);
bool IsThreadHandledQuietly(uint32_t threadId);
