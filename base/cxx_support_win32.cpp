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
// here says "being initialised"). A thread that finds another one initialising
// waits for it; only a static whose initialiser reaches itself could wait
// forever, which the language leaves undefined anyway.
namespace {

struct Guard {
    volatile LONG done;
    volatile LONG busy;
};

} // namespace

extern "C" int __cxa_guard_acquire(Guard* guard) {
    for (;;) {
        if (InterlockedCompareExchange(&guard->done, 0, 0) & 0xFF) return 0;
        if (InterlockedCompareExchange(&guard->busy, 1, 0) == 0) {
            if (guard->done & 0xFF) {
                InterlockedExchange(&guard->busy, 0);
                return 0;
            }
            return 1;
        }
        SwitchToThread();
    }
}

extern "C" void __cxa_guard_release(Guard* guard) {
    InterlockedExchange(&guard->done, 1);
    InterlockedExchange(&guard->busy, 0);
}

extern "C" void __cxa_guard_abort(Guard* guard) {
    InterlockedExchange(&guard->busy, 0);
}
