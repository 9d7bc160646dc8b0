#pragma once
// The standard PE file checksum: a 16-bit one's-complement sum of the file's
// little-endian words (the checksum field counted as zero) plus the file's
// length. The builder sums its parts apart, since the data area is written
// long before the headers that precede it; the runtime sums the uninstaller
// image it cuts out of its own file. Plain C++ without the base library.
#include <cstddef>
#include <cstdint>

namespace pkg {

// Sums of the bytes at even and at odd positions of one piece, counted from
// the piece's start: enough to place the piece at any offset later.
class ByteParitySum {
public:
    void Add(const char* data, size_t n);
    uint64_t length() const { return length_; }
    // The piece's word sum when it starts at `offset` of the file.
    uint64_t WordSumAt(uint64_t offset) const;

private:
    uint64_t even_ = 0, odd_ = 0, length_ = 0;
};

// The checksum of a file of `length` bytes whose word sums (each from
// WordSumAt) add up to `wordSum`.
uint32_t FinishPeChecksum(uint64_t wordSum, uint64_t length);

// Stores the checksum of a whole PE image in its header. A program linked
// without one (the field 0) is left so; false when the headers do not lie
// inside the image.
bool RefreshPeChecksum(uint8_t* image, size_t size);

}  // namespace pkg
