#include "package/data_area.h"

#include "package/blowfish.h"
#include "package/checksum.h"
#include "package/inflate.h"

namespace pkg {

namespace {

constexpr size_t kFileReadPiece = 65536;

}  // namespace

int DataArea::Start(const PackageHeader& header, bool compressed) {
    header_ = header;
    compressed_ = compressed;
    if (header.Enciphered()) cipher_ = Blowfish(header.cipherKey, kCipherKeySize);
    length_ = uint64_t(header.dataLength);
    readPos_ = 0;
    index_ = 0;
    itemsPos_ = 0;
    items_.Free();
    chunk_.Free();
    return 0;
}

int DataArea::OpenInImage(const uint8_t* section, size_t sectionSize, const PackageHeader& header, size_t dataOffset,
                          bool compressed) {
    Start(header, compressed);
    // The package cannot extend past the section it lies in.
    if (uint64_t(header.packageLength) > sectionSize) return kCorruptPackageLength;
    if (int64_t(header.packageLength) - int64_t(dataOffset) != header.dataLength) return kCorruptDataAreaLength;
    image_ = section + dataOffset;
    if (PackageChecksum(image_, length_) != header.dataChecksum) return kCorruptDataChecksum;
    return 0;
}

int DataArea::OpenInFile(const ByteSource& file, int64_t start, const PackageHeader& header, bool compressed) {
    Start(header, compressed);
    if (file.Size() - start != header.dataLength) return kCorruptDataAreaLength;
    // Verified in pieces and read again chunk by chunk later, so the stored
    // data area is never held whole; every chunk carries its own checksum.
    ChecksumAccumulator sum;
    uint8_t piece[kFileReadPiece];
    for (uint64_t done = 0; done < length_;) {
        size_t step = length_ - done < kFileReadPiece ? size_t(length_ - done) : kFileReadPiece;
        if (!file.ReadAt(start + int64_t(done), piece, step)) {
            failedLength_ = header.dataLength;
            failedPosition_ = start;
            return kStatusDataReadFailed;
        }
        sum.Add(piece, step);
        done += step;
    }
    if (sum.Finish() != header.dataChecksum) return kCorruptDataChecksum;
    file_ = &file;
    fileStart_ = start;
    return 0;
}

void DataArea::Close() {
    items_.Free();
    chunk_.Free();
    itemsPos_ = 0;
}

bool DataArea::HaveCompleteItem(uint32_t& length) const {
    size_t available = size_t(items_.Len()) - itemsPos_;
    if (available < kItemHeaderSize) return false;
    length = LoadU32(reinterpret_cast<const uint8_t*>(items_.Data()) + itemsPos_);
    return uint64_t(length) + kItemHeaderSize <= available;
}

int DataArea::FetchChunk() {
    uint64_t unread = length_ - readPos_;
    uint8_t head[kChunkHeaderSize];
    if (unread < kChunkHeaderSize) return kCorruptChunkTooLong;
    if (image_) {
        for (size_t i = 0; i < kChunkHeaderSize; ++i) head[i] = image_[readPos_ + i];
    } else if (!file_->ReadAt(fileStart_ + int64_t(readPos_), head, sizeof head)) {
        return kCorruptChunkTooLong;
    }
    uint32_t stored = LoadU32(head), checksum = LoadU32(head + 4);
    unread -= kChunkHeaderSize;
    if (stored == 0) return kCorruptChunkEmpty;
    if (stored > unread) return kCorruptChunkTooLong;

    const uint8_t* bytes;
    uint64_t at = readPos_ + kChunkHeaderSize;
    if (image_ && !header_.Enciphered()) {
        bytes = image_ + at;  // used in place
    } else {
        chunk_.Free();
        if (image_) {
            chunk_.AssignBytes(image_ + at, int(stored));
        } else {
            chunk_.SetLen(int(stored));
            if (!file_->ReadAt(fileStart_ + int64_t(at), chunk_.Data(), stored)) return kCorruptChunkTooLong;
        }
        if (size_t(chunk_.Len()) > peakChunk_) peakChunk_ = size_t(chunk_.Len());
        bytes = reinterpret_cast<const uint8_t*>(chunk_.Data());
    }
    if (PackageChecksum(bytes, stored) != checksum) return kCorruptChunkChecksum;
    readPos_ = at + stored;

    size_t length = stored;
    if (header_.Enciphered()) {
        long long plain = DecipherBuffer(cipher_, reinterpret_cast<uint8_t*>(chunk_.Data()), stored);
        length = plain < 0 ? 0 : size_t(plain);
    }

    // Drop the consumed items before appending, so only the unconsumed rest is kept.
    if (itemsPos_ != 0) {
        items_.Erase(0, int(itemsPos_));
        itemsPos_ = 0;
    }
    if (compressed_) {
        // The chunk checksum covers the stored bytes only: the stream's own
        // Adler-32 is what tells that the records it produced are right.
        if (!Inflate(bytes, length, items_, kMaxInflated, nullptr, true)) return kCorruptChunkInflate;
    } else {
        if (size_t(items_.Len()) + length > kMaxInflated) return kCorruptChunkInflate;
        items_.AppendBytes(bytes, int(length));
    }
    if (size_t(items_.Len()) > peakItems_) peakItems_ = size_t(items_.Len());
    chunk_.Free();
    return 0;
}

int DataArea::Next(FileRecord& record) {
    uint32_t length = 0;
    while (!HaveCompleteItem(length)) {
        if (int code = FetchChunk()) return code;
    }
    const uint8_t* item = reinterpret_cast<const uint8_t*>(items_.Data()) + itemsPos_ + kItemHeaderSize;
    itemsPos_ += kItemHeaderSize + length;
    int code = ParseRecord(item, length, record);
    ++index_;
    return code;
}

int DataArea::ParseRecord(const uint8_t* item, size_t length, FileRecord& r) {
    StreamReader in(item, length);
    r = FileRecord();
    r.index = index_;
    if (!in.ReadZString(r.name) || r.name.IsEmpty()) return kCorruptRecordName;
    in.ReadU32(r.kind);
    if (!IsValidRecordKind(r.kind)) return kCorruptRecordKind;
    in.ReadU32(r.flags);
    in.ReadI32(r.attributes);
    in.ReadDateTime(r.time);
    in.ReadZString(r.label);
    if (r.flags & kRecordFlagShortcutIcon) in.ReadZString(r.shortcutIcon);
    in.ReadZString(r.arguments);
    in.ReadZString(r.subfolder);
    in.ReadZString(r.workingFolder);
    if (r.kind == kKindWithUiLevel) in.ReadI32(r.uiLevel);

    if (index_ >= header_.fileCount) return kCorruptContentChecksum;
    int32_t size = int32_t(header_.FileSize(index_));
    if (size < 0) return kCorruptRecordSizeNegative;
    if (uint32_t(size) > kMaxFileSize) return kCorruptRecordSizeTooLarge;
    const uint8_t* content;
    uint32_t checksum;
    if (!in.Skip(size_t(size), content) || !in.ReadU32(checksum) || PackageChecksum(content, size_t(size)) != checksum)
        return kCorruptContentChecksum;
    r.content = content;
    r.contentSize = uint32_t(size);
    return 0;
}

}  // namespace pkg
