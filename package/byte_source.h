#pragma once

// Random access to the installer file, kept tiny so the package reader runs
// over a byte buffer or a file on the host and over the open installer file on
// Windows.

#include <cstddef>
#include <cstdint>

namespace pkg {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual int64_t Size() const = 0;
    // Reads exactly length bytes at offset; false on a short read or error.
    virtual bool ReadAt(int64_t offset, void* destination, size_t length) const = 0;
};

// Over bytes that outlive it.
class MemoryByteSource : public ByteSource {
public:
    MemoryByteSource(const uint8_t* data, size_t length) : data_(data), length_(length) {}
    int64_t Size() const override { return int64_t(length_); }
    bool ReadAt(int64_t offset, void* destination, size_t length) const override;

private:
    const uint8_t* data_;
    size_t length_;
};

}  // namespace pkg
