#pragma once

// Crash guards for calls into code we do not control (COM self-registration,
// MSI, shell extensions): a hardware exception raised inside the guarded call
// (access violation, illegal instruction, division by zero, ...) returns to the
// guard instead of ending the process. Handlers that the called code installs
// itself still see their own exceptions first; only what nobody inside handles
// reaches the guard. Guards nest.

#include <stdint.h>

// Runs fn(context). True when it returned normally; false when a hardware
// exception ended it, with the exception code in *exceptionCode.
bool RunCrashGuarded(void (*fn)(void* context), void* context, uint32_t* exceptionCode = nullptr);

// The same for a lambda or other callable.
template <typename F> bool CrashGuarded(F&& f, uint32_t* exceptionCode = nullptr) {
    return RunCrashGuarded([](void* c) { (*static_cast<F*>(c))(); }, &f, exceptionCode);
}
