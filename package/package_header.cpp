/*
 * Finds the package section through the PE headers, then checks the header at its start.
 * LocatePackage uses small positioned reads and yields a SectionLocation, which a mapper turns
 * into the bytes for ReadOuterHeader. That function moves a cursor over the version text, fixed
 * fields, size table, optional key and settings block, checking the space left as it goes. Both
 * reset their result first, and a failure can leave it partly filled.
 */
#include "package/package_header.h"

#include <cstring>

#include "package/version.h"

namespace pkg {

namespace {

bool ReadU16(const ByteSource& file, int64_t offset, uint32_t& value) {
    uint8_t bytes[2];
    if (!file.ReadAt(offset, bytes, sizeof bytes)) return false;
    value = LoadU16(bytes);
    return true;
}

}  // namespace

int LocatePackage(const ByteSource& file, SectionLocation& location) {
    location = SectionLocation();
    uint32_t peOffset = 0;
    if (!ReadU16(file, kPeOffsetField, peOffset) || peOffset < kMinPeOffset || peOffset > kMaxPeOffset)
        return kCorruptPeOffset;
    uint32_t sectionCount = 0, optionalSize = 0;
    if (!ReadU16(file, peOffset + kPeSectionCountField, sectionCount) || sectionCount < kMinSectionCount ||
        sectionCount > kMaxSectionCount)
        return kCorruptSectionCount;
    // From here on, a failed read means no package rather than a damaged one.
    if (!ReadU16(file, peOffset + kPeOptionalSizeField, optionalSize)) return kStatusNoPackage;

    location.peOffset = peOffset;
    location.sectionCount = sectionCount;
    location.sectionTable = peOffset + uint32_t(kPeSectionTableStart) + optionalSize;
    for (uint32_t i = 0; i < sectionCount; ++i) {
        uint8_t entry[kSectionEntrySize];
        if (!file.ReadAt(int64_t(location.sectionTable) + int64_t(i) * kSectionEntrySize, entry, sizeof entry))
            break;
        // All eight bytes may be name: compare as a text terminated after them.
        char name[kSectionNameSize + 1] = {};
        std::memcpy(name, entry, kSectionNameSize);
        if (std::strcmp(name, kSectionName) != 0) continue;

        location.sectionIndex = i;
        location.virtualAddress = LoadU32(entry + kSectionVirtualAddress);
        location.virtualSize = LoadU32(entry + kSectionVirtualSize);
        location.rawSize = LoadU32(entry + kSectionRawSize);
        location.rawOffset = LoadU32(entry + kSectionRawOffset);
        // The first match ends the search, even when its offset is bad. An offset equal to the
        // file size still passes; a Size() of -1 rejects it.
        if (location.rawOffset == 0) return kCorruptNoRawOffset;
        if (int64_t(location.rawOffset) > file.Size()) return kCorruptSeek;
        return 0;
    }
    return kStatusNoPackage;
}

int ReadOuterHeader(const uint8_t* section, size_t sectionSize, PackageHeader& header) {
    header = PackageHeader();
    if (section == nullptr || sectionSize < kOffVersion || LoadU32(section + kOffMagic) != kPackageMagic)
        return kCorruptMagic;

    // The fixed offsets assume a seven-byte version text; walk past whatever is there.
    const char* version = reinterpret_cast<const char*>(section + kOffVersion);
    // The NUL must lie inside the section, since version is handed on as a C string.
    const void* nul = std::memchr(version, 0, sectionSize - kOffVersion);
    if (nul == nullptr) return kCorruptMagic;
    // Set before the comparison so that a mismatch can be reported with the text found.
    header.version = version;
    if (CompareVersions(version, kPackageVersion) != 0) return kStatusVersionMismatch;

    size_t pos = size_t(static_cast<const uint8_t*>(nul) - section) + 1;
    const size_t fixed = kHeaderFixedSize - kOffProductFlags2;  // 32 bytes of fields
    // The NUL was found inside the section, so pos is at most sectionSize and the subtraction
    // cannot wrap.
    if (sectionSize - pos < fixed) return kCorruptSettingsSize;
    const uint8_t* p = section + pos;
    header.productFlags2 = LoadU32(p + 0);
    header.settingsSize = LoadU32(p + 4);
    header.settingsKey = LoadU32(p + 8);
    header.imageChecksum = LoadU32(p + 12);
    // Read as signed, so a stored 0x80000000 or more turns negative and fails the checks below.
    header.packageLength = int32_t(LoadU32(p + 16));
    header.fileCount = int32_t(LoadU32(p + 20));
    header.dataLength = int32_t(LoadU32(p + 24));
    header.dataChecksum = LoadU32(p + 28);
    pos += fixed;

    if (header.settingsSize < 1 || header.settingsSize > kMaxSettingsSize) return kCorruptSettingsSize;
    if (header.packageLength < 0) return kCorruptPackageLength;
    if (header.fileCount < 0) return kCorruptFileCount;
    if (header.dataLength < 0) return kCorruptDataLength;

    // A file count whose size table does not fit in the section is as wrong as a negative one.
    if (uint64_t(header.fileCount) * 4 > sectionSize - pos) return kCorruptFileCount;
    header.fileSizes = section + pos;
    for (int32_t i = 0; i < header.fileCount; ++i)
        if (header.FileSize(i) > kMaxFileSize) return kCorruptFileSize;
    pos += size_t(header.fileCount) * 4;

    // The key sits between the size table and the settings, and takes up space only with the
    // cipher flag.
    if (header.Enciphered()) {
        if (sectionSize - pos < kCipherKeySize) return kCorruptSettingsSize;
        header.cipherKey = section + pos;
        pos += kCipherKeySize;
    }
    // With pos at 500 in a section of 1000 bytes, a settings size of 500 fits and 501 fails.
    if (header.settingsSize > sectionSize - pos) return kCorruptSettingsSize;
    header.settingsOffset = pos;
    return 0;
}

}  // namespace pkg
