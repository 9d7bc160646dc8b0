#pragma once

// The end of an installation: the log's last line and Install.LOG (32), then
// the restart decision, the empty-folder clean-up, the launches and the exit
// (33).

void FinishInstallation();
[[noreturn]] void ExitAfterInstallation();
