/*
 * Decodes numbers, strings, blobs and dates from a byte range that the reader does not own.
 * Fixed-size and counted reads go through Take, which checks the bounds and advances the position,
 * while the terminated strings search for their end first. Failures go through Fail, which moves
 * the position to the end. The blob readers read a length prefix and then hand over to ReadBytes.
 */
#include "package/stream_reader.h"

#include <cstring>

#include "package/format.h"

namespace pkg {

bool StreamReader::Fail() {
    pos_ = end_;
    return false;
}

bool StreamReader::Take(size_t count, const uint8_t*& data) {
    // Comparing with the remaining size avoids the overflow that pos_ + count could have. The
    // subtraction cannot wrap because pos_ never exceeds end_. A count of 0 succeeds even at the
    // end, so an empty blob may be the last item.
    if (count > end_ - pos_) return Fail();
    data = data_ + pos_;
    pos_ += count;
    return true;
}

// The pointer is valid only as long as the caller's buffer, and it is not set when the call fails.
bool StreamReader::Skip(size_t count, const uint8_t*& data) { return Take(count, data); }

bool StreamReader::ReadU8(uint32_t& value) {
    const uint8_t* p;
    value = 0;
    if (!Take(1, p)) return false;
    value = p[0];
    return true;
}

bool StreamReader::ReadU16(uint32_t& value) {
    const uint8_t* p;
    value = 0;
    if (!Take(2, p)) return false;
    value = LoadU16(p);
    return true;
}

bool StreamReader::ReadU32(uint32_t& value) {
    const uint8_t* p;
    value = 0;
    if (!Take(4, p)) return false;
    value = LoadU32(p);
    return true;
}

bool StreamReader::ReadI32(int32_t& value) {
    uint32_t raw;
    // ReadU32 sets raw to 0 before it tries to read, so the conversion is well defined after a
    // failure too.
    bool ok = ReadU32(raw);
    value = int32_t(raw);
    return ok;
}

bool StreamReader::ReadU64(uint64_t& value) {
    const uint8_t* p;
    value = 0;
    if (!Take(8, p)) return false;
    value = uint64_t(LoadU32(p)) | (uint64_t(LoadU32(p + 4)) << 32);
    return true;
}

bool StreamReader::ReadF64(double& value) {
    const uint8_t* p;
    value = 0;
    if (!Take(8, p)) return false;
    // Copying the bytes avoids a misaligned access, since p can point at any offset. The bytes are
    // taken in the machine's own order.
    std::memcpy(&value, p, sizeof value);
    return true;
}

bool StreamReader::ReadZString(String& text) {
    text.Clear();
    if (pos_ >= end_) return Fail();
    const void* nul = std::memchr(data_ + pos_, 0, end_ - pos_);
    // A text without a terminator fails as a whole; the bytes that were there are not returned.
    if (nul == nullptr) return Fail();
    size_t length = size_t(static_cast<const uint8_t*>(nul) - (data_ + pos_));
    text.AssignBytes(data_ + pos_, int(length));
    pos_ += length + 1;
    return true;
}

bool StreamReader::ReadWZString(String& text) {
    text.Clear();
    // Steps in whole units from pos_, so two zero bytes that belong to different units do not end
    // the text. For 41 00 00 01 00 00 the terminator is found at offset 4, the text gets 4 bytes
    // and the position moves by 6.
    for (size_t i = pos_; end_ - i >= 2; i += 2) {
        if (data_[i] == 0 && data_[i + 1] == 0) {
            text.AssignBytes(data_ + pos_, int(i - pos_));
            pos_ = i + 2;
            return true;
        }
    }
    return Fail();
}

bool StreamReader::ReadBytes(String& bytes, size_t count) {
    bytes.Clear();
    const uint8_t* p;
    // The size limit is tested first, so a count too large for a String fails just like a short
    // range. Calling Fail again after Take has failed changes nothing.
    if (count > size_t(String::kToEnd) - 2 || !Take(count, p)) return Fail();
    bytes.AssignBytes(p, int(count));
    return true;
}

bool StreamReader::ReadBlob8(String& bytes) {
    uint32_t length;
    if (!ReadU8(length)) return (bytes.Clear(), false);
    return ReadBytes(bytes, length);
}

bool StreamReader::ReadBlob16(String& bytes) {
    uint32_t length;
    if (!ReadU16(length)) return (bytes.Clear(), false);
    return ReadBytes(bytes, length);
}

bool StreamReader::ReadBlob32(String& bytes) {
    int32_t length;
    // A negative length is refused before the cast to size_t would turn it into a huge count. Fail
    // also uses up the range in that case, where ReadI32 itself succeeded.
    if (!ReadI32(length) || length < 0) return (bytes.Clear(), Fail());
    return ReadBytes(bytes, size_t(length));
}

bool StreamReader::ReadDateTime(PackageDateTime& time) {
    const uint8_t* p;
    time = PackageDateTime();
    if (!Take(kDateTimeSize, p)) return false;
    int32_t* fields[6] = {&time.year, &time.month, &time.day, &time.hour, &time.minute, &time.second};
    // The loop reads 24 bytes, so kDateTimeSize must not be smaller. The values are stored without
    // a range check.
    for (int i = 0; i < 6; ++i) *fields[i] = int32_t(LoadU32(p + 4 * i));
    return true;
}

}  // namespace pkg
