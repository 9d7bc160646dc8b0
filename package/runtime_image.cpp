#include "package/runtime_image.h"

#include "package/checksum.h"
#include "package/pe_checksum.h"

namespace pkg {

namespace {

// Removes the `.setup` entry from the headers of the copy. False when the
// headers do not lie inside it.
bool DropSection(String& image, const SectionLocation& location) {
    uint8_t* p = reinterpret_cast<uint8_t*>(image.Data());
    size_t size = size_t(image.Len());
    size_t tableEnd = size_t(location.sectionTable) + size_t(location.sectionCount) * kSectionEntrySize;
    // Tested before the first write, so a refused image is left unchanged.
    if (size_t(location.peOffset) + kPeImageSizeField + 4 > size || tableEnd > size) return false;

    StoreU16(p + location.peOffset + kPeSectionCountField, uint16_t(location.sectionCount - 1));
    uint8_t* initialized = p + location.peOffset + kPeInitializedDataField;
    uint8_t* imageSize = p + location.peOffset + kPeImageSizeField;
    StoreU32(initialized, LoadU32(initialized) - location.rawSize);
    StoreU32(imageSize, LoadU32(imageSize) - location.rawSize);

    // Later entries move down one place, in ascending order so that an entry is read before it is
    // overwritten. With five sections and index 3, entry 4 replaces entry 3 and the old last entry
    // is then zeroed.
    for (uint32_t i = location.sectionIndex; i + 1 < location.sectionCount; ++i) {
        uint8_t* entry = p + location.sectionTable + size_t(i) * kSectionEntrySize;
        for (size_t b = 0; b < kSectionEntrySize; ++b) entry[b] = entry[b + kSectionEntrySize];
        // A section without file data (raw offset 0) has nothing to move.
        uint32_t rawOffset = LoadU32(entry + kSectionRawOffset);
        // The file data behind the section has closed up by rawSize: with a rawSize of 0x2000, an
        // offset of 0x9000 becomes 0x7000.
        if (rawOffset != 0) StoreU32(entry + kSectionRawOffset, rawOffset - location.rawSize);
    }
    uint8_t* last = p + location.sectionTable + size_t(location.sectionCount - 1) * kSectionEntrySize;
    for (size_t b = 0; b < kSectionEntrySize; ++b) last[b] = 0;
    return true;
}

// The image checksum with the certificate-table entry counted as zero.
uint32_t ImageChecksum(String& copy, const SectionLocation& location) {
    uint8_t* p = reinterpret_cast<uint8_t*>(copy.Data());
    size_t from = size_t(location.peOffset) + kPeChecksumStart;
    size_t entry = size_t(location.peOffset) + kPeSecurityDirectoryField;
    uint8_t saved[8] = {};
    // Only a PE32 optional header long enough to hold the entry has one.
    size_t directoryCount = size_t(location.peOffset) + 24 + 92;
    // The certificate table is directory number 4, so the count must exceed 4. The bounds are
    // tested first because the load depends on them.
    bool inside = entry + 8 <= location.sectionTable && directoryCount + 4 <= location.rawOffset &&
                  LoadU32(p + directoryCount) > 4;
    // Signing a program fills this entry, so it is blanked for the sum and put back afterwards, as
    // the copy may still become the runtime image.
    for (size_t b = 0; inside && b < 8; ++b) saved[b] = p[entry + b], p[entry + b] = 0;
    // The caller has already made sure that from does not exceed rawOffset; otherwise this length
    // would wrap.
    uint32_t sum = PackageChecksum(p + from, location.rawOffset - from);
    for (size_t b = 0; inside && b < 8; ++b) p[entry + b] = saved[b];
    return sum;
}

// The signed uninstaller that follows the package in its section.
int ReadSignedUninstaller(const ByteSource& file, const SectionLocation& location, const PackageHeader& header,
                          String& image) {
    // Behind the package come a four-byte length and then the uninstaller. With rawOffset 1024 and
    // packageLength 1000, the length is at 2024 and the data at 2028.
    uint64_t at = uint64_t(location.rawOffset) + uint64_t(header.packageLength);
    uint8_t length[4];
    if (uint64_t(header.packageLength) + 4 > location.rawSize || !file.ReadAt(int64_t(at), length, 4))
        return kCorruptImageRead;
    uint32_t size = LoadU32(length);
    // An empty uninstaller is an error, and so is one that would run past the section; both are
    // refused before the buffer is sized.
    if (size == 0 || uint64_t(header.packageLength) + 4 + size > location.rawSize) return kCorruptImageRead;
    image.SetLen(int(size));
    if (!file.ReadAt(int64_t(at + 4), image.Data(), size)) return kCorruptImageRead;
    return 0;
}

}  // namespace

int BuildRuntimeImage(const ByteSource& file, const SectionLocation& location, const PackageHeader& header,
                      bool verifyChecksum, RuntimeImage& image) {
    image = RuntimeImage();
    int64_t fileSize = file.Size();
    if (fileSize > int64_t(String::kToEnd) - 2) return kCorruptImageRead;
    String& copy = image.bytes;
    copy.SetLen(int(location.rawOffset));
    if (location.rawOffset == 0 || !file.ReadAt(0, copy.Data(), location.rawOffset)) return kCorruptImageRead;

    if (verifyChecksum) {
        size_t from = size_t(location.peOffset) + kPeChecksumStart;
        if (from > location.rawOffset || ImageChecksum(copy, location) != header.imageChecksum)
            return kCorruptImageChecksum;
    }

    if (!(header.productFlags2 & kFlags2UninstallerImage)) {
        copy.Free();
        image.size = int32_t(fileSize);
        return 0;
    }

    if (header.productFlags2 & kFlags2SignedUninstaller) {
        copy.Free();
        if (int code = ReadSignedUninstaller(file, location, header, copy)) return code;
        image.size = copy.Len();
        return 0;
    }

    int64_t sectionEnd = int64_t(location.rawOffset) + location.rawSize;
    if (sectionEnd > fileSize) return kCorruptTrailingRead;
    size_t trailing = size_t(fileSize - sectionEnd);
    if (trailing != 0) {
        size_t at = size_t(copy.Len());
        copy.SetLen(int(at + trailing));
        if (!file.ReadAt(sectionEnd, copy.Data() + at, trailing)) return kCorruptTrailingRead;
    }
    if (!DropSection(copy, location)) return kCorruptImageRead;
    // The header still carries the installer's checksum, which no longer fits these bytes.
    RefreshPeChecksum(reinterpret_cast<uint8_t*>(copy.Data()), size_t(copy.Len()));
    image.size = copy.Len();
    return 0;
}

}  // namespace pkg
