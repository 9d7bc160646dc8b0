#pragma once

// The product's uninstall icon: written as uninstall.ico for the uninstaller
// shortcuts, and put into the uninstaller program's own icon resources when
// that program is written from the runtime image.

#include "base/fr_core.h"

#include <stdint.h>

// One image of an .ico file, as its directory stores it.
struct IconEntryHeader {
    uint8_t width;
    uint8_t height;
    uint8_t colorCount;
    uint8_t reserved;
    uint16_t planes;
    uint16_t bitCount;
    uint32_t bytesInResource;
    uint32_t imageOffset;
};

KH_STRUCT_NAME(IconEntryHeader)

constexpr int kMaxIconImages = 1000;
constexpr uint16_t kIconResourceLanguage = 1033;

// Reads the header and directory of an .ico file. False when the file is
// rejected: reserved not 0, a type other than 1 (icon) or 2 (cursor), more
// than 1000 images, or a directory or image outside the bytes.
bool ParseIconFile(const String& bytes, Vector<IconEntryHeader>& entries);

// RT_GROUP_ICON data for the entries: reserved 0, type 1, count, then per
// image the first 12 bytes of its header and its RT_ICON id (1, 2, ...).
String BuildIconGroup(const Vector<IconEntryHeader>& entries);

// Replaces the icon resources of the program at programPath (UTF-16) by the
// images of iconBytes: RT_ICON 1..n and RT_GROUP_ICON 1, language 1033; other
// resources stay. Runs inside a crash guard. Failures go to the running log;
// returns whether the program now carries the icon.
bool ReplaceUninstallerIcon(const wchar16* programPath, const String& iconBytes);
