#pragma once

// Steps 1 and 31: a system restore point around the installation, when the
// package asks for one (ProductFlags2 0x2).

void StartRestorePointStep();
// Ends the restore point as successful, unless beginning it failed.
void CommitRestorePointStep();
