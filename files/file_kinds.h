#pragma once

// What each file-record kind means for its destination, its freshness test and
// the uninstaller. Kinds 2, 3 and 13+ never reach this table: the package
// reader rejects them as corrupt.

enum class KindBase { kInstallDir, kSharedDir, kFontFolder, kSystemFolder };
enum class Freshness { kNone, kByDate, kByVersionThenDate };

struct FileKindInfo {
    KindBase base;
    Freshness freshness;
    bool installFolderKind;  // kinds 0, 5, 9-12: removal records, installation tree
};

// Record flag bits.
constexpr unsigned kFileDesktopShortcut = 0x1;
constexpr unsigned kFileStartMenuShortcut = 0x2;
constexpr unsigned kFileOverwriteMask = 0x1C;
constexpr unsigned kFileNeverWrite = 0x04;
constexpr unsigned kFileOnlyIfExists = 0x08;
constexpr unsigned kFileOnlyIfMissing = 0x0C;
constexpr unsigned kFileUnlessNewer = 0x10;
constexpr unsigned kFilePermanent = 0x20;
constexpr unsigned kFileInUninstallDir = 0x40;
constexpr unsigned kFileRemoveMsiAtUninstall = 0x80;

// Kinds the steps after file installation single out.
constexpr int kKindInstall = 0;
constexpr int kKindShared = 1;
constexpr int kKindFont = 4;
constexpr int kKindShortcut = 5;
constexpr int kKindSystemShared = 6;
constexpr int kKindComServer = 7;
constexpr int kKindTypeLibrary = 8;
constexpr int kKindVersioned = 9;
constexpr int kKindDriver = 10;
constexpr int kKindMsi = 11;
constexpr int kKindControlPanel = 12;

// nullptr for a kind outside the table.
const FileKindInfo* FileKind(int kind);
