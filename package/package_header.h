#pragma once

// Finding the `.setup` section in the installer file and checking the outer
// header. Plain bytes: no base library, no allocation.

#include <cstddef>
#include <cstdint>

#include "package/byte_source.h"
#include "package/format.h"

namespace pkg {

// Outcomes besides 0 (success) and the corrupt-package codes of format.h.
constexpr int kStatusNoPackage = -1;        // no `.setup` section: not an installer
constexpr int kStatusVersionMismatch = -2;  // another version text; PackageHeader::version has it
constexpr int kStatusDataReadFailed = -3;   // the data area could not be read from the file

// Where the package lies, from the installer file's PE headers.
struct SectionLocation {
    uint32_t peOffset = 0;
    uint32_t sectionCount = 0;
    uint32_t sectionTable = 0;  // file offset of the first section entry
    uint32_t sectionIndex = 0;  // index of the `.setup` entry
    uint32_t virtualAddress = 0;
    uint32_t virtualSize = 0;
    uint32_t rawSize = 0;
    uint32_t rawOffset = 0;
};

int LocatePackage(const ByteSource& file, SectionLocation& location);

// The checked outer header. Pointers refer into the section bytes given to
// ReadOuterHeader, which must outlive it.
struct PackageHeader {
    const char* version = nullptr;    // the NUL-terminated version text found
    uint32_t productFlags2 = 0;
    uint32_t settingsSize = 0;        // C
    uint32_t settingsKey = 0;         // K
    uint32_t imageChecksum = 0;
    int32_t packageLength = 0;
    int32_t fileCount = 0;            // N
    int32_t dataLength = 0;           // D
    uint32_t dataChecksum = 0;
    const uint8_t* fileSizes = nullptr;  // N x u32
    const uint8_t* cipherKey = nullptr;  // kCipherKeySize bytes, or null
    size_t settingsOffset = 0;        // offset of the settings block in the section

    uint32_t FileSize(int32_t index) const { return LoadU32(fileSizes + 4 * size_t(index)); }
    bool Enciphered() const { return (productFlags2 & kFlags2Cipher) != 0; }
};

// section/sectionSize: the bytes of the section as loaded (or as stored in
// the file on the host). Every read stays inside them.
int ReadOuterHeader(const uint8_t* section, size_t sectionSize, PackageHeader& header);

}  // namespace pkg
