#pragma once

// The package's batches at their points of the installation and the
// uninstallation: which text, which command-line addition, hidden or not, and
// the log label.

enum class BatchKind {
    kPreInstallation,
    kUpgrade,
    kReinstallation,
    kPostInstallation,
    kInstallationExit,
    kUninstallBeforeRemoval,
    kUninstallAfterRemoval,
};

// Runs one batch of the session through RunBatch; true as RunBatch.
bool RunPackageBatch(BatchKind kind);

// Install sequence, the batches before the files: pre-installation; the
// upgrade batch for an upgrade; the reinstallation batch for a reinstallation
// when the version is the same or ProductFlags2 0x1 is clear.
void RunPreInstallationBatches();
// After the uninstall data is written.
void RunPostInstallationBatch();
// After the restart decision.
void RunInstallationExitBatch();
