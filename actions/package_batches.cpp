#include "actions/package_batches.h"

#include "actions/batch_runner.h"
#include "package/session.h"
#include "package/session_values.h"

namespace {

constexpr uint32_t kReinstallBatchOnlySameVersion = 0x1;  // ProductFlags2

struct BatchTraits {
    BatchKind kind;
    const char* label;     // shown when labelFlag2 is set
    uint32_t labelFlag2;   // ProductFlags2
    // Needs 64 bits: the upgrade and reinstallation flags are bits 60 and 61.
    uint64_t hiddenFlag;   // ProductFlags
    int addition;          // /b1: .. /b3: (1-3), 0 for none
};

// Rows are found by kind, not by position, so a new kind needs a row here and a case in BatchText.
// The first row also serves as the fallback in TraitsOf.
const BatchTraits kBatches[] = {
    {BatchKind::kPreInstallation, "Pre-Installation Batch", 0x40, 0x800000ull, 1},
    {BatchKind::kUpgrade, "Upgrade Batch", 0x100, 0x1000000000000000ull, 0},
    {BatchKind::kReinstallation, "Reinstall Batch", 0x200, 0x2000000000000000ull, 0},
    {BatchKind::kPostInstallation, "Post-Installation Batch", 0x80, 0x1000000ull, 2},
    {BatchKind::kInstallationExit, nullptr, 0, 0x2000000ull, 3},
    {BatchKind::kUninstallBeforeRemoval, nullptr, 0, 0x4000000ull, 0},
    {BatchKind::kUninstallAfterRemoval, nullptr, 0, 0x8000000ull, 0},
};

const BatchTraits& TraitsOf(BatchKind kind) {
    for (const BatchTraits& traits : kBatches)
        if (traits.kind == kind) return traits;
    return kBatches[0];
}

// Narrow, code page 1252.
String BatchText(BatchKind kind) {
    const pkg::PackageSettings& s = Session().installer.settings;
    switch (kind) {
    case BatchKind::kPreInstallation: return s.preInstallBatch;
    case BatchKind::kUpgrade: return s.upgradeBatch;
    case BatchKind::kReinstallation: return s.reinstallBatch;
    case BatchKind::kPostInstallation: return s.postInstallBatch;
    case BatchKind::kInstallationExit: return s.installExitBatch;
    case BatchKind::kUninstallBeforeRemoval: return s.uninstallBatch1;
    case BatchKind::kUninstallAfterRemoval: return s.uninstallBatch2;
    }
    // A kind without a case yields an empty text, which RunBatch treats as success without running
    // anything.
    return String();
}

// /b1: .. /b3:, narrow.
String BatchAddition(int number) {
    // Additions are numbered from 1 but stored from 0, so /b1: is element 0; 0 means the batch
    // takes none.
    return number >= 1 && number <= 3 ? Session().batchAdditions[number - 1] : String();
}

}  // namespace

bool RunPackageBatch(BatchKind kind) {
    const BatchTraits& traits = TraitsOf(kind);
    String text = BatchText(kind);
    if (traits.addition) AppendBatchAddition(text, BatchAddition(traits.addition));
    bool hidden = (ProductFlags() & traits.hiddenFlag) != 0;
    const char* label = (traits.label && (ProductFlags2() & traits.labelFlag2)) ? traits.label : nullptr;
    return RunBatch(text, hidden, label);
}

void RunPreInstallationBatches() {
    RunPackageBatch(BatchKind::kPreInstallation);
    if (IsUpgrade()) RunPackageBatch(BatchKind::kUpgrade);
    if (PreviousDirExists() &&
        (IsSameVersion() || !(ProductFlags2() & kReinstallBatchOnlySameVersion)))
        RunPackageBatch(BatchKind::kReinstallation);
}

void RunPostInstallationBatch() { RunPackageBatch(BatchKind::kPostInstallation); }

void RunInstallationExitBatch() { RunPackageBatch(BatchKind::kInstallationExit); }
