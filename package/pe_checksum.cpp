#include "package/pe_checksum.h"

#include "package/format.h"

namespace pkg {

void ByteParitySum::Add(const char* data, size_t n) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
    // Which sum the first byte joins depends on how much came before.
    uint64_t a = 0, b = 0;
    size_t i = 0;
    for (; i + 1 < n; i += 2) {
        a += p[i];
        b += p[i + 1];
    }
    if (i < n) a += p[i];
    if (length_ % 2 == 0) {
        even_ += a;
        odd_ += b;
    } else {
        even_ += b;
        odd_ += a;
    }
    length_ += n;
}

uint64_t ByteParitySum::WordSumAt(uint64_t offset) const {
    return offset % 2 == 0 ? even_ + (odd_ << 8) : (even_ << 8) + odd_;
}

uint32_t FinishPeChecksum(uint64_t wordSum, uint64_t length) {
    // Folding the carries back in is the one's-complement sum of the words.
    while (wordSum >> 16) wordSum = (wordSum & 0xFFFF) + (wordSum >> 16);
    return static_cast<uint32_t>(wordSum + length);
}

bool RefreshPeChecksum(uint8_t* image, size_t size) {
    if (size < kPeOffsetField + 4) return false;
    size_t field = size_t(LoadU32(image + kPeOffsetField)) + kPeFileChecksumField;
    if (field + 4 > size || field < kPeFileChecksumField) return false;
    if (LoadU32(image + field) == 0) return true;
    StoreU32(image + field, 0);  // counted as zero
    ByteParitySum sum;
    sum.Add(reinterpret_cast<const char*>(image), size);
    StoreU32(image + field, FinishPeChecksum(sum.WordSumAt(0), size));
    return true;
}

}  // namespace pkg
