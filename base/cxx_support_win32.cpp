// The pieces of the C++ support library the runtime provides itself. The
// library's allocation operators and static-initialisation guards throw, and
// with them would come the whole exception runtime (unwinder, demangler) and
// the POSIX thread layer: about a sixth of the program, for a path that ends
// the run anyway.

#include "base/memory.h"

#include <new>
#include <windows.h>

// Allocation failure takes the recovery path of every other allocation and
// ends, when nothing can be regained, in the out-of-memory report.
void* operator new(size_t size) {
    return mem::Alloc(size);
}

void* operator new[](size_t size) {
    return mem::Alloc(size);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return mem::ReallocQuiet(nullptr, size ? size : 1);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return mem::ReallocQuiet(nullptr, size ? size : 1);
}

void operator delete(void* block) noexcept {
    mem::Free(block);
}

void operator delete[](void* block) noexcept {
    mem::Free(block);
}

void operator delete(void* block, size_t) noexcept {
    mem::Free(block);
}

void operator delete[](void* block, size_t) noexcept {
    mem::Free(block);
}

// Guards of function-local statics (the 64-bit guard word of the C++ ABI: its
// first byte says "done", which the compiler tests inline; the second word
// here names the thread that is initialising). A thread that finds another one
// initialising waits for it; a static whose initialiser reaches itself is a
// fault of ours and ends the run rather than waiting forever.
namespace {

struct Guard {
    volatile LONG done;
    volatile LONG owner;
};

} // namespace

extern "C" int __cxa_guard_acquire(Guard* guard) {
    const LONG self = LONG(GetCurrentThreadId());
    for (;;) {
        if (InterlockedCompareExchange(&guard->done, 0, 0) & 0xFF) return 0;
        LONG owner = InterlockedCompareExchange(&guard->owner, self, 0);
        if (owner == 0) {
            if (guard->done & 0xFF) {
                InterlockedExchange(&guard->owner, 0);
                return 0;
            }
            return 1;
        }
        if (owner == self) KH_INTERNAL_FATAL();
        SwitchToThread();
    }
}

extern "C" void __cxa_guard_release(Guard* guard) {
    InterlockedExchange(&guard->done, 1);
    InterlockedExchange(&guard->owner, 0);
}

extern "C" void __cxa_guard_abort(Guard* guard) {
    InterlockedExchange(&guard->owner, 0);
}
