/*
 * Keeps one process-wide list of thread ids marked for quiet handling. Both public functions hold
 * the same lock around every access, and Contains relies on its caller already holding it.
 */
#include "base/fr_thread.h"

#include "base/vector.h"

namespace {

CriticalSection& QuietLock() {
    static CriticalSection lock;
    return lock;
}

Vector<uint32_t>& QuietThreads() {
    static Vector<uint32_t> ids;
    return ids;
}

bool Contains(uint32_t threadId) {
    const Vector<uint32_t>& ids = QuietThreads();
    for (int i = 0; i < ids.Count(); ++i)
        if (ids[i] == threadId) return true;
    return false;
}

}  // namespace

void MarkThreadHandledQuietly(uint32_t threadId) {
    ScopedLock hold(QuietLock());
    if (!Contains(threadId)) QuietThreads().Add(threadId);
}

bool IsThreadHandledQuietly(uint32_t threadId) {
    ScopedLock hold(QuietLock());
    return Contains(threadId);
}
