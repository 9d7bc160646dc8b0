#pragma once
// Everything the settings block of a package carries, in the builder's own
// std types. Texts are held already encoded as they are written: 8-bit
// strings in their package form (code page 1252, narrow path or UTF-8, as the
// field needs), wide ones as UTF-16.
#include "package/format.h"

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::string;  // raw bytes; std::string keeps them printable in tests

struct PackageDateTime {
  // month 0 means "no date", hour -1 "no time": an incomplete stamp is never applied.
  int32_t year = 0, month = 0, day = 0, hour = -1, minute = 0, second = 0;
  bool operator==(const PackageDateTime& o) const {
    return year == o.year && month == o.month && day == o.day && hour == o.hour &&
           minute == o.minute && second == o.second;
  }
};

struct FileDeletion {
  std::string pattern;
  uint8_t conditionKind = 0;
  std::string conditionValue;
  uint8_t flags = 0;
};

struct FileAssociation {
  uint32_t kind = 0;
  std::string extension, className, description, verb, verbLabel, command;
  std::u16string language;
  std::string icon;
};

struct ShortcutEntry {
  std::string target, name, icon, arguments, workingFolder;
  uint8_t desktop = 0, startMenu = 0, startup = 0;
  std::string otherFolder;
  uint8_t showMode = 0, permanent = 0;
};

struct UninstallValue {
  std::string name;
  uint8_t kind = 1;
  std::string text;
};

struct CloseRule {
  std::string classPattern, titlePattern, applicationName;
  uint8_t kind = 0, passMask = 1;
};

struct PackageSettings {
  uint64_t productFlags = 0;                         // 1
  uint8_t automaticOverride = 0;                     // 2
  std::string taskbarText;                           // 3
  std::u16string displayTitle;                       // 4
  double titleSize = 1.0;                            // 5
  uint32_t dialogPosition = 27;                      // 6
  uint16_t minimumStepTime = 0;                      // 7
  uint8_t shortcutMode = 0;                          // 8
  PackageDateTime uninstallerTime;                   // 9
  std::string publisher;                             // 10
  std::string productName;                           // 11
  std::string description;                           // 12
  uint8_t bitness = 0;                               // 13
  uint8_t sharedLocation = 0;                        // 14
  std::string sharedFolder;                          // 15
  std::string removableSharedFolder;                 // 16
  std::u16string startMenuFolder;                    // 17
  std::string productVersion;                        // 18
  std::string defaultDirectory;                      // 19
  std::string productRegistryKey;                    // 20
  std::string registryEntries;                       // 21
  uint32_t bitmapSize = 0;                           // 22
  uint32_t stretchMode = 0;                          // 23
  Bytes greetingLink;                                // 24
  std::vector<Bytes> licences;                       // 25
  std::vector<Bytes> readmes;                        // 26
  std::string uninstallSubfolder;                    // 27
  std::string uninstallerFileName;                   // 28
  std::string uninstallKeyName;                      // 29
  std::string directoryRegistryValue;                // 30
  std::u16string caption;                            // 31
  uint8_t sidePictureFrame = 0;                      // 32
  uint32_t titleColour = 0;                          // 33
  uint8_t titleShadow = 0;                           // 34
  uint8_t titlePosition = 0;                         // 35
  std::string titleFont;                             // 36
  uint32_t topColour = 0, bottomColour = 0;          // 37, 38
  Bytes backgroundPicture;                           // 39: packed bitmap
  uint32_t bitmapTransparentIndex = 0xFFFFFFFF;      // 39: "BitmapTPI", -1 for none
  uint8_t copyrightPosition = 0;                     // 40
  uint32_t copyrightColour = 0;
  double copyrightSize = 1.0;
  std::u16string copyrightText;
  std::string copyrightFont;
  std::string masterKey, masterName;                 // 41
  std::string desktopFolder;                         // 42
  Bytes desktopIcon;                                 // 43
  std::string preInstallBatch, postInstallBatch, installExitBatch;  // 44-46
  std::string uninstallBatch1, uninstallBatch2;      // 47, 48
  std::string upgradeBatch, reinstallBatch;          // 49, 50
  uint32_t excludedSystems = 0;                      // 52
  uint8_t dataFromFile = 0;                          // 53
  std::string finishProgram, finishCommand, finishDocument;  // 54-56
  std::string notifyInstall, notifyUpgrade, notifyDowngrade, notifyReinstall,
      notifyUninstall;                               // 57-61
  std::string upgradeMinimum;                        // 62
  Bytes noDowngradeBelow;                            // 63
  std::string password;                              // 64
  std::string mustUninstallBelow;                    // 65
  std::string firewallPorts;                         // 66
  uint64_t extraSpace = 0;                           // 67
  uint32_t pageLayouts[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  Bytes uninstallerIcon;                             // 68
  std::vector<FileDeletion> deletions;               // 69
  std::vector<FileAssociation> associations;         // 70
  std::vector<ShortcutEntry> shortcuts;              // 71
  std::u16string rootShortcutCommand;                // 72
  std::string rootShortcutName;
  std::u16string pinCommand, pinName;
  std::vector<UninstallValue> uninstallValues;       // 73
  Bytes productIcon;                                 // 74
  std::vector<CloseRule> closeRules;                 // 75
  std::vector<std::u16string> languages;             // 76, 78
  std::vector<std::vector<std::u16string>> strings;  // 77, 79: [number][language]
};

// Page layout slots of field 67, in stream order.
enum PageLayoutSlot {
  kLayoutGreeting, kLayoutLanguage, kLayoutLicence, kLayoutReadme,
  kLayoutChooseDirectory, kLayoutStartMenu, kLayoutProgress, kLayoutSummary
};

// One file of the data area.
struct FileEntry {
  std::string name;            // package form (narrow path)
  uint32_t kind = 0;
  uint32_t flags = 0;
  int32_t attributes = -1;
  PackageDateTime time;
  std::string label, shortcutIcon, arguments, subfolder, workingFolder;
  int32_t uiLevel = 0;
  std::string sourcePath;      // where the content is read from while building
  std::string entry;           // the manifest entry that added it, for messages
  uint64_t size = 0;
};

// The outer-header choices that are not settings.
struct PackageOptions {
  uint32_t productFlags2 = 0;
  bool cipher = false;
  uint8_t cipherKey[8] = {};
  bool compress = true;
  int compressionLevel = 9;
  uint32_t chunkSize = uint32_t(pkg::kBuilderChunkSize);
};
