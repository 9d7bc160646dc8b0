#pragma once

// The install sequence: everything between the wizard's hand-over and the end
// of the process, in its fixed order. Called once; never returns.

[[noreturn]] void RunInstallSequence();
