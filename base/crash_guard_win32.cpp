#include "base/crash_guard.h"

#include <windows.h>

// The guard links a structured exception frame of its own into the thread's
// chain (FS:[0] on x86), so that it is asked only after every frame of the
// guarded code declined. On a hardware fault it jumps back to the guard; the
// frames of the abandoned code are dropped by putting back the chain head the
// guard found, which also discards the dispatcher's nested frame.

namespace {

struct SehRecord {
    SehRecord* next;
    void* handler;
};

struct GuardFrame {
    SehRecord seh; // first: the dispatcher hands us its address
    void* jump[5]; // __builtin_setjmp buffer
    uint32_t code;
};

bool IsHardwareFault(DWORD code) {
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_STACK_CHECK:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_PRIV_INSTRUCTION:
        return true;
    default:
        return false;
    }
}

SehRecord* ChainHead() { return (SehRecord*)__readfsdword(0); }
void SetChainHead(SehRecord* head) { __writefsdword(0, (DWORD)(uintptr_t)head); }

extern "C" EXCEPTION_DISPOSITION __cdecl GuardHandler(EXCEPTION_RECORD* record, void* establisher,
                                                      CONTEXT*, void*) {
    if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) return ExceptionContinueSearch;
    if (!IsHardwareFault(record->ExceptionCode)) return ExceptionContinueSearch;
    GuardFrame* frame = (GuardFrame*)establisher;
    frame->code = record->ExceptionCode;
    __builtin_longjmp(frame->jump, 1);
}

} // namespace

// noinline keeps the frame (and the record inside it) alive and in one place
// for the whole guarded call.
__attribute__((noinline)) bool RunCrashGuarded(void (*fn)(void*), void* context, uint32_t* exceptionCode) {
    GuardFrame frame;
    frame.code = 0;
    SehRecord* outer = ChainHead();
    frame.seh.next = outer;
    frame.seh.handler = (void*)&GuardHandler;
    bool completed;
    if (__builtin_setjmp(frame.jump) == 0) {
        SetChainHead(&frame.seh);
        fn(context);
        completed = true;
    } else {
        completed = false;
    }
    SetChainHead(outer);
    if (exceptionCode) *exceptionCode = completed ? 0 : frame.code;
    return completed;
}
