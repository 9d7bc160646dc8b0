// A web server's answer is read as it arrives: whatever the bytes and
// wherever the reads split them, the reader ends with a verdict, within its
// bounds, and never crashes.
#include "net/http_response.h"

#include <stddef.h>
#include <stdint.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first byte picks the read size, the second HEAD and a small limit.
    int step = 1 + data[0] % 64;
    bool head = data[1] & 1;
    int64_t limit = (data[1] & 2) ? 64 : kDefaultHttpBodyLimit;
    data += 2;
    size -= 2;
    HttpResponseReader reader;
    reader.Reset(head, limit);
    int error = 0;
    for (size_t at = 0; at < size && !error && !reader.Done(); at += size_t(step)) {
        size_t n = size - at < size_t(step) ? size - at : size_t(step);
        error = reader.Feed(reinterpret_cast<const char*>(data) + at, int(n));
    }
    if (!error && !reader.Done()) error = reader.Close();
    if (reader.Body().Len() > limit) __builtin_trap();
    if (!error && !reader.Done()) __builtin_trap();
    return 0;
}
