/*
 * Names single-bit masks for two separate option words. The two groups reuse values: 0x40 is
 * kAlwaysWriteLog in ProductFlags but kLogPreBatchTitle in ProductFlags2, so a mask tested against
 * the wrong word compiles and answers another question.
 */
#pragma once

// The option bits the install steps test. ProductFlags is the package's
// 64-bit option word; ProductFlags2 the outer header's 32-bit word.

#include <cstdint>

// ProductFlags
constexpr uint64_t kUninstallSupport = 0x4;
constexpr uint64_t kAlwaysWriteLog = 0x40;
constexpr uint64_t kSingleInstance = 0x100;
constexpr uint64_t kReplaceNewFilesAtRestart = 0x800;
constexpr uint64_t kAddToSearchPath = 0x1000;
constexpr uint64_t kRestartRequired = 0x4000;
constexpr uint64_t kKeepBackgroundBitmap = 0x8000;
constexpr uint64_t kMasterProduct = 0x10000;
constexpr uint64_t kVerifyWrittenFiles = 0x40000;
constexpr uint64_t kClearBlockingAttributes = 0x80000;
constexpr uint64_t kLogInstalledFiles = 0x100000;
constexpr uint64_t kPreBatchOption = 0x800000;
constexpr uint64_t kPostBatchOption = 0x1000000;
constexpr uint64_t kExitBatchOption = 0x2000000;
// From here on the masks lie above bit 31 and need a 64-bit operand; cut to 32 bits, this one
// becomes 0 and its test never succeeds.
constexpr uint64_t kErrorsInAutomaticMode = 0x0000000800000000ULL;
constexpr uint64_t kRestartQuestionInAutomaticMode = 0x0000020000000000ULL;
constexpr uint64_t kCopyReadmes = 0x0000400000000000ULL;
constexpr uint64_t kCopyLicences = 0x0000800000000000ULL;
constexpr uint64_t kHideFileNames = 0x0002000000000000ULL;
constexpr uint64_t kGrantDirectoryRights = 0x0004000000000000ULL;
constexpr uint64_t kShowProgressWindow = 0x0008000000000000ULL;
constexpr uint64_t kRestartMarker = 0x0020000000000000ULL;
// Acts by clearing the uninstall bit during the folder steps, not by a test in each later step.
constexpr uint64_t kNoUninstallOnRemovable = 0x0100000000000000ULL;
constexpr uint64_t kLogShortcut = 0x0800000000000000ULL;
constexpr uint64_t kUpgradeBatchOption = 0x1000000000000000ULL;
constexpr uint64_t kReinstallBatchOption = 0x2000000000000000ULL;
constexpr uint64_t kGrantSharedDirRights = 0x4000000000000000ULL;

// ProductFlags2
constexpr uint32_t kReinstallBatchOnlySameVersion = 0x1;
// Cleared during the run when the restore point cannot be begun, which makes the commit step do
// nothing.
constexpr uint32_t kRestorePoint = 0x2;
constexpr uint32_t kLogPreBatchTitle = 0x40;
constexpr uint32_t kLogPostBatchTitle = 0x80;
constexpr uint32_t kLogUpgradeBatchTitle = 0x100;
constexpr uint32_t kLogReinstallBatchTitle = 0x200;
// This bit and the two below matter on removable targets alone; on a fixed drive the step runs
// even with its bit set.
constexpr uint32_t kNoShortcutsOnRemovable = 0x800;
constexpr uint32_t kNoRegistryOnRemovable = 0x8000;
constexpr uint32_t kNoAssociationsOnRemovable = 0x20000;
