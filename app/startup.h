#pragma once

#include <windows.h>

// The installer's run from entry to the exit routine: start-up, then the
// uninstall flow or the installation. Never returns.
[[noreturn]] void RunInstaller(HINSTANCE instance);
