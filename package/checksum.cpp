/*
 * Sums a byte stream word by word, in one call or in pieces.
 */
#include "package/checksum.h"

namespace pkg {

uint32_t PackageChecksum(const uint8_t* data, size_t length) {
    ChecksumAccumulator sum;
    sum.Add(data, length);
    return sum.Finish();
}

void ChecksumAccumulator::Add(const uint8_t* data, size_t length) {
    if (data == nullptr || length == 0) return;
    length_ += length;
    // Completes a word split between two pieces; afterwards either pendingCount_ is 0 or the input
    // is used up, so the word loop below stays aligned to the whole stream.
    while (pendingCount_ != 0 && length != 0) {
        pending_[pendingCount_++] = *data++;
        --length;
        if (pendingCount_ == 4) {
            sum_ += LoadU32(pending_);
            pendingCount_ = 0;
        }
    }
    for (; length >= 4; data += 4, length -= 4) sum_ += LoadU32(data);
    while (length-- != 0) pending_[pendingCount_++] = *data++;
}

uint32_t ChecksumAccumulator::Finish() const {
    if (length_ == 0) return kChecksumStart;
    uint32_t sum = sum_;
    // Sign extension matters: a trailing 0xFF adds -1, not 255.
    for (size_t i = 0; i < pendingCount_; ++i) sum += uint32_t(int32_t(int8_t(pending_[i])));
    return sum + uint32_t(length_);
}

}  // namespace pkg
