#include "package/inflate.h"

#include <zlib.h>

#include "package/format.h"

namespace pkg {

namespace {

constexpr uint32_t kProgressInterval = 200;

class ZStream {
public:
    ZStream() { ok_ = inflateInit(&stream_) == Z_OK; }
    ~ZStream() {
        if (ok_) inflateEnd(&stream_);
    }
    bool ok() const { return ok_; }
    z_stream* get() { return &stream_; }

private:
    z_stream stream_ = {};
    bool ok_ = false;
};

}  // namespace

bool Inflate(const uint8_t* input, size_t length, String& out, size_t maxOutput, const InflateProgress* progress,
             bool failOnDataError) {
    if (maxOutput > kMaxInflated) maxOutput = kMaxInflated;
    ZStream zs;
    if (!zs.ok()) return false;
    z_stream* stream = zs.get();

    size_t start = size_t(out.Len());
    size_t reserve = length > (kMaxInflated - 1024) / 3 ? kMaxInflated : length * 3 + 1024;
    if (reserve > maxOutput) reserve = maxOutput;
    out.Reserve(int(start + reserve > kMaxInflated ? kMaxInflated : start + reserve));

    uint32_t lastReport = progress && progress->report ? progress->milliseconds() : 0;
    size_t produced = 0;
    for (size_t fed = 0; fed < length;) {
        size_t piece = length - fed < kInflatePiece ? length - fed : kInflatePiece;
        stream->next_in = const_cast<Bytef*>(input + fed);
        stream->avail_in = uInt(piece);
        for (;;) {
            size_t len = start + produced;
            if (len + kInflatePiece > kMaxInflated) return false;
            if (size_t(out.Capacity()) < len + kInflatePiece + 2) {
                size_t grow = len + len / 2 + kInflatePiece;
                // Room for one step past the bound is enough to see it crossed.
                if (grow > start + maxOutput + kInflatePiece + 2) grow = start + maxOutput + kInflatePiece + 2;
                out.Reserve(int(grow > kMaxInflated ? kMaxInflated : grow));
            }
            out.SetLenExtra(int(len + kInflatePiece), 2);  // SetLen would shrink the reserve
            stream->next_out = reinterpret_cast<Bytef*>(out.Data() + len);
            stream->avail_out = uInt(kInflatePiece);
            int result = inflate(stream, Z_NO_FLUSH);
            size_t step = kInflatePiece - stream->avail_out;
            produced += step;
            out.SetLenExtra(int(len + step), 2);
            if (result == Z_STREAM_ERROR) return false;
            if (failOnDataError && (result == Z_DATA_ERROR || result == Z_NEED_DICT || result == Z_MEM_ERROR))
                return false;
            if (produced > maxOutput) return false;
            if (stream->avail_out != 0) break;
        }
        // Input zlib left unconsumed (after the end of the stream, or bad
        // data) can never be used: go on with the next piece.
        fed += piece;

        if (progress && progress->report) {
            uint32_t now = progress->milliseconds();
            if (now - lastReport >= kProgressInterval) {
                lastReport = now;
                if (progress->report(progress->context, fed, length, uint64_t(produced) * 8)) return false;
            }
        }
    }
    return true;
}

}  // namespace pkg
