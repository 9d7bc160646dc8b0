#pragma once

// The inflate driver for zlib streams (RFC 1950): the input goes to zlib in
// pieces of at most 16 KiB, the output is drained in 16 KiB steps into the
// growing result. A stream error or a failed start fails; other zlib results
// do not stop it, so damage is left to the checksums that follow, unless the
// caller asks to fail on data errors too.

#include <cstddef>
#include <cstdint>

#include "base/string.h"

namespace pkg {

struct InflateProgress {
    // Called at most once every 200 ms with the input consumed, the input
    // total and the output size in bits; returning true aborts the inflate.
    bool (*report)(void* context, uint64_t consumed, uint64_t total, uint64_t outputBits) = nullptr;
    void* context = nullptr;
    uint32_t (*milliseconds)() = nullptr;  // a tick clock; required with report
};

// Largest result: a String holds at most 2^31 - 1 bytes.
constexpr size_t kMaxInflated = 0x7FFF0000;

// Appends the inflated bytes to out. False on a stream error, an abort, or a
// result larger than maxOutput; with failOnDataError also on a data error (a
// bad code, a wrong Adler-32) or a dictionary request. A stream that merely
// stops early never fails: the short result is left to the checks after it.
bool Inflate(const uint8_t* input, size_t length, String& out, size_t maxOutput = kMaxInflated,
             const InflateProgress* progress = nullptr, bool failOnDataError = false);

}  // namespace pkg
