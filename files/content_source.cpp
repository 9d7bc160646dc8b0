/*
 * Writes streamed content to a file and checks written files by reading them back. Memory content
 * is compared byte by byte. Streamed content can be read once, so WriteTo keeps a running length
 * and checksum, and Matches is meaningful only after WriteTo has succeeded.
 */
#include "files/content_source.h"

#include <string.h>

namespace {

constexpr uint32_t kReadBack = kOpenExisting | kOpenNoWrite | kOpenShareRead;
constexpr int kReadBackPiece = 65536;

}  // namespace

bool MemoryContent::Matches(const String& path) {
    File file;
    if (file.Open(path, kReadBack) != 0) return false;
    String back;
    if (!file.ReadAll(back)) return false;
    return back.Len() == length_ && memcmp(back.CStr(), content_, length_) == 0;
}

bool StreamedContent::WriteTo(File& file) {
    // Set before the first read, so even an attempt that fails at once rules out another.
    used_ = true;
    for (;;) {
        const uint8_t* piece;
        size_t length;
        corrupt_ = data_.ReadContent(piece, length);
        if (corrupt_ != 0) return false;
        if (length == 0) return true;
        if (!file.Write(piece, int(length))) return false;
        sum_.Add(piece, length);
        written_ += int64_t(length);
    }
}

bool StreamedContent::Matches(const String& path) {
    File file;
    if (file.Open(path, kReadBack) != 0 || file.Size64() != written_) return false;
    pkg::ChecksumAccumulator back;
    uint8_t piece[kReadBackPiece];
    for (int64_t left = written_; left > 0;) {
        // 150000 bytes are read as 65536, 65536 and 18928.
        int step = left < kReadBackPiece ? int(left) : kReadBackPiece;
        if (!file.Read(piece, step)) return false;
        back.Add(piece, size_t(step));
        left -= step;
    }
    return back.Finish() == sum_.Finish();
}
