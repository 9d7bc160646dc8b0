#pragma once

// The option bits of the package: ProductFlags, the 64-bit word of the settings
// block (also stored in the uninstall key), and ProductFlags2, the 32-bit word
// of the outer header. Every subsystem names a bit through this one table.

#include <cstdint>

namespace pkg {

// --- ProductFlags2 (outer header) ---------------------------------------
constexpr uint32_t kFlags2ReinstallBatchOnlySameVersion = 0x1;
constexpr uint32_t kFlags2RestorePoint = 0x2;
constexpr uint32_t kFlags2TickFinishCommand = 0x4;
constexpr uint32_t kFlags2TickFinishProgram = 0x8;
constexpr uint32_t kFlags2TickFinishDocument = 0x10;
constexpr uint32_t kFlags2UninstallerImage = 0x20;
constexpr uint32_t kFlags2LogPreBatchTitle = 0x40;
constexpr uint32_t kFlags2LogPostBatchTitle = 0x80;
constexpr uint32_t kFlags2LogUpgradeBatchTitle = 0x100;
constexpr uint32_t kFlags2LogReinstallBatchTitle = 0x200;
constexpr uint32_t kFlags2ButtonGlyphs = 0x400;
constexpr uint32_t kFlags2NoShortcutsOnRemovable = 0x800;
constexpr uint32_t kFlags2Cipher = 0x1000;
constexpr uint32_t kFlags2RecordDirRegistryValue = 0x2000;
constexpr uint32_t kFlags2DesktopFolderFromProduct = 0x4000;
constexpr uint32_t kFlags2NoRegistryOnRemovable = 0x8000;
constexpr uint32_t kFlags2AsciiInstallDir = 0x10000;
constexpr uint32_t kFlags2NoAssociationsOnRemovable = 0x20000;
constexpr uint32_t kFlags2ShowCompleteMessage = 0x40000;
// The uninstaller program is carried ready-made and signed right after the
// package in its section (a u32 length, then the program); it is written as it
// is, since changing any byte of it would break its signature.
constexpr uint32_t kFlags2SignedUninstaller = 0x80000;

// --- ProductFlags (settings field 1) -------------------------------------
constexpr uint64_t kFlagMustUninstallOlder = 0x0000000000000001ull;
constexpr uint64_t kFlagUninstallerStartMenuShortcut = 0x0000000000000002ull;
constexpr uint64_t kFlagUninstaller = 0x0000000000000004ull;
constexpr uint64_t kFlagAskBeforeFontRemoval = 0x0000000000000010ull;
constexpr uint64_t kFlagCompressedData = 0x0000000000000020ull;
constexpr uint64_t kFlagAlwaysWriteLog = 0x0000000000000040ull;
constexpr uint64_t kFlagChooseDirPage = 0x0000000000000080ull;
constexpr uint64_t kFlagSingleInstance = 0x0000000000000100ull;
constexpr uint64_t kFlagAutomaticUninstall = 0x0000000000000200ull;  // the uninstallation runs in automatic mode
constexpr uint64_t kFlagRemoveWholeInstallFolder = 0x0000000000000400ull;  // uninstall removes the installation folder with its content
constexpr uint64_t kFlagReplaceNewFilesAtRestart = 0x0000000000000800ull;  // files in use are replaced at restart even when new
constexpr uint64_t kFlagAddToSearchPath = 0x0000000000001000ull;  // the installation folder joins the system search path
constexpr uint64_t kFlagRestartRequired = 0x0000000000004000ull;
constexpr uint64_t kFlagBackgroundBitmap = 0x0000000000008000ull;  // a background picture is kept in the uninstall folder
constexpr uint64_t kFlagMasterProduct = 0x0000000000010000ull;
constexpr uint64_t kFlagAskBeforeSharedRemoval = 0x0000000000020000ull;
constexpr uint64_t kFlagVerifyWrittenFiles = 0x0000000000040000ull;
constexpr uint64_t kFlagClearBlockingAttributes = 0x0000000000080000ull;
constexpr uint64_t kFlagLogInstalledFiles = 0x0000000000100000ull;
constexpr uint64_t kFlagNoCancelWhileInstalling = 0x0000000000200000ull;
constexpr uint64_t kFlagNoFinalMessage = 0x0000000000400000ull;
constexpr uint64_t kFlagPreBatchOption = 0x0000000000800000ull;
constexpr uint64_t kFlagPostBatchOption = 0x0000000001000000ull;
constexpr uint64_t kFlagExitBatchOption = 0x0000000002000000ull;
constexpr uint64_t kFlagBeforeRemovalBatchHidden = 0x0000000004000000ull;  // UninstallBatch1 runs hidden
constexpr uint64_t kFlagAfterRemovalBatchHidden = 0x0000000008000000ull;  // UninstallBatch2 runs hidden
constexpr uint64_t kFlagSkipVersionQuestion = 0x0000000010000000ull;
constexpr uint64_t kFlagNoBackgroundWindow = 0x0000000020000000ull;
constexpr uint64_t kFlagConfirmDirectory = 0x0000000080000000ull;
constexpr uint64_t kFlagVerifyImageChecksum = 0x0000000100000000ull;
constexpr uint64_t kFlagUninstallerDesktopShortcut = 0x0000000200000000ull;
constexpr uint64_t kFlagStartMenuPage = 0x0000000400000000ull;
constexpr uint64_t kFlagErrorsInAutomaticMode = 0x0000000800000000ull;
constexpr uint64_t kFlagNameVersionRelation = 0x0000001000000000ull;
constexpr uint64_t kFlagRefuseNetworkDirs = 0x0000002000000000ull;
constexpr uint64_t kFlagUninstallerFolderShortcut = 0x0000004000000000ull;
constexpr uint64_t kFlagWholeScreen = 0x0000010000000000ull;
constexpr uint64_t kFlagRestartQuestionInAutomaticMode = 0x0000020000000000ull;
constexpr uint64_t kFlagFixedDefaultTitle = 0x0000040000000000ull;
constexpr uint64_t kFlagNoGreetingPage = 0x0000080000000000ull;
constexpr uint64_t kFlagAskBeforeOldUpgrade = 0x0000100000000000ull;
constexpr uint64_t kFlagRestartAfterUninstall = 0x0000200000000000ull;
constexpr uint64_t kFlagCopyReadmes = 0x0000400000000000ull;
constexpr uint64_t kFlagCopyLicences = 0x0000800000000000ull;
constexpr uint64_t kFlagHideFileNames = 0x0002000000000000ull;  // status lines show no file names
constexpr uint64_t kFlagGrantDirectoryRights = 0x0004000000000000ull;
constexpr uint64_t kFlagProgressWindow = 0x0008000000000000ull;
constexpr uint64_t kFlagPageIcons = 0x0010000000000000ull;
constexpr uint64_t kFlagRestartMarker = 0x0020000000000000ull;
constexpr uint64_t kFlagKeepInstallLog = 0x0040000000000000ull;  // uninstall keeps Install.LOG
constexpr uint64_t kFlagRefuseRemovableDirs = 0x0080000000000000ull;
constexpr uint64_t kFlagNoUninstallOnRemovable = 0x0100000000000000ull;
constexpr uint64_t kFlagOfferViewLog = 0x0200000000000000ull;
constexpr uint64_t kFlagLogShortcut = 0x0800000000000000ull;
constexpr uint64_t kFlagUpgradeBatchOption = 0x1000000000000000ull;
constexpr uint64_t kFlagReinstallBatchOption = 0x2000000000000000ull;
constexpr uint64_t kFlagGrantSharedDirRights = 0x4000000000000000ull;

}  // namespace pkg
