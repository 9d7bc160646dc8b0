#pragma once

// The installer's own bytes without the package: checked against the image
// checksum when the settings ask for it, and, when ProductFlags2 0x20 is set,
// turned into the runtime image that becomes the uninstaller program.

#include <cstdint>

#include "base/string.h"
#include "package/byte_source.h"
#include "package/package_header.h"

namespace pkg {

struct RuntimeImage {
    String bytes;        // the image; empty when ProductFlags2 0x20 is clear
    int32_t size = 0;    // its length, or the installer file's size without 0x20
};

// 0, or a corrupt-package code (35, 40, 42).
int BuildRuntimeImage(const ByteSource& file, const SectionLocation& location, const PackageHeader& header,
                      bool verifyChecksum, RuntimeImage& image);

}  // namespace pkg
