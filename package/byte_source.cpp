/*
 * Serves exact-length reads from a byte array already in memory.
 */
#include "package/byte_source.h"

#include <cstring>

namespace pkg {

bool MemoryByteSource::ReadAt(int64_t offset, void* destination, size_t length) const {
    // The offset is tested first so that the subtraction cannot wrap; a zero-length read right at
    // the end succeeds.
    if (offset < 0 || uint64_t(offset) > length_ || length > length_ - size_t(offset)) return false;
    if (length != 0) std::memcpy(destination, data_ + offset, length);
    return true;
}

}  // namespace pkg
