#pragma once

// The package's additive checksum: start value, plus every whole 32-bit
// little-endian word, plus each of the 1-3 trailing bytes as a signed 8-bit
// value, plus the length; modulo 2^32. The string hash of the hash maps is the
// same sum with the same start value.

#include <cstddef>
#include <cstdint>

#include "package/format.h"

namespace pkg {

uint32_t PackageChecksum(const uint8_t* data, size_t length);

// The same sum over data that arrives in pieces; Finish() of the pieces
// equals PackageChecksum() of their concatenation.
class ChecksumAccumulator {
public:
    void Add(const uint8_t* data, size_t length);
    uint32_t Finish() const;

private:
    uint32_t sum_ = kChecksumStart;
    uint64_t length_ = 0;
    uint8_t pending_[4] = {};
    size_t pendingCount_ = 0;
};

}  // namespace pkg
