#pragma once

// Install mode after the package has been read: the checks and decisions
// before the install sequence, then the progress window, the running log and
// the hand-over. Never returns.

[[noreturn]] void RunInstallFlow();
