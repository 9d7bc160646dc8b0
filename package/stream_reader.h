#pragma once

// The read operations of the package's field encodings, over a byte range
// (the inflated settings block, or one file record). Each takes its
// destination and returns false when the range is exhausted; a failed read
// leaves the destination empty (0 for numbers) and consumes the rest of the
// range, so every later read fails too and the caller's checks catch it.

#include <cstddef>
#include <cstdint>

#include "base/string.h"

namespace pkg {

// The base library's DateTime layout, as stored in the package.
struct PackageDateTime {
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

class StreamReader {
public:
    StreamReader(const uint8_t* data, size_t length) : data_(data), end_(length) {}

    bool ReadU8(uint32_t& value);
    bool ReadU16(uint32_t& value);
    bool ReadU32(uint32_t& value);
    bool ReadI32(int32_t& value);
    bool ReadU64(uint64_t& value);  // two u32, low half first
    bool ReadF64(double& value);
    bool ReadZString(String& text);   // 8-bit, terminator consumed
    bool ReadWZString(String& text);  // UTF-16LE, terminator consumed
    bool ReadBlob8(String& bytes);
    bool ReadBlob16(String& bytes);
    bool ReadBlob32(String& bytes);
    bool ReadBytes(String& bytes, size_t count);
    bool ReadDateTime(PackageDateTime& time);
    // count bytes by reference: data points into the range.
    bool Skip(size_t count, const uint8_t*& data);

    size_t Position() const { return pos_; }
    size_t Remaining() const { return end_ - pos_; }

private:
    bool Take(size_t count, const uint8_t*& data);
    bool Fail();

    const uint8_t* data_;
    size_t end_;
    size_t pos_ = 0;
};

}  // namespace pkg
