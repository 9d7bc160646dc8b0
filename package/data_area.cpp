#include "package/data_area.h"

#include "package/blowfish.h"
#include "package/checksum.h"
#include "package/inflate.h"

#include <cstring>

namespace pkg {

namespace {

constexpr size_t kFileReadPiece = 65536;
// Upper bound on how much of a streamed item is buffered before its fields are parsed.
constexpr size_t kFieldsLimit = 65536;
constexpr size_t kContentChecksumSize = 4;

}  // namespace

// Resets the reading state, so one object can be opened again for another data area.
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
    streaming_ = false;
    return 0;
}

int DataArea::OpenInSection(const ByteSource& file, int64_t sectionStart, size_t sectionSize,
                            const PackageHeader& header, size_t dataOffset, bool compressed) {
    Start(header, compressed);
    // The package cannot extend past the section it lies in.
    if (uint64_t(header.packageLength) > sectionSize) return kCorruptPackageLength;
    // The data must fill the package exactly from dataOffset to its end: a package of 1000 bytes
    // with offset 200 needs a dataLength of 800.
    if (int64_t(header.packageLength) - int64_t(dataOffset) != header.dataLength) return kCorruptDataAreaLength;
    return OpenRange(file, sectionStart + int64_t(dataOffset));
}

int DataArea::OpenInFile(const ByteSource& file, int64_t start, const PackageHeader& header, bool compressed) {
    Start(header, compressed);
    // Here the data area must reach exactly to the end of the file.
    if (file.Size() - start != header.dataLength) return kCorruptDataAreaLength;
    return OpenRange(file, start);
}

int DataArea::OpenRange(const ByteSource& file, int64_t start) {
    // Verified in pieces and read again chunk by chunk later, so the stored
    // data area is never held whole; every chunk carries its own checksum.
    ChecksumAccumulator sum;
    uint8_t piece[kFileReadPiece];
    // 150000 bytes are read as 65536, 65536 and 18928.
    for (uint64_t done = 0; done < length_;) {
        size_t step = length_ - done < kFileReadPiece ? size_t(length_ - done) : kFileReadPiece;
        if (!file.ReadAt(start + int64_t(done), piece, step)) {
            // Reports the whole area's length and start, not the piece that failed.
            failedLength_ = header_.dataLength;
            failedPosition_ = start;
            return kStatusDataReadFailed;
        }
        sum.Add(piece, step);
        done += step;
    }
    if (sum.Finish() != header_.dataChecksum) return kCorruptDataChecksum;
    // Only the pointer is kept, so the source must outlive the reading of records.
    file_ = &file;
    fileStart_ = start;
    return 0;
}

void DataArea::Close() {
    items_.Free();
    chunk_.Free();
    itemsPos_ = 0;
    streaming_ = false;
}

// length is set as soon as the item header is buffered, even when the result is false; Next relies
// on that to spot a large item early.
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
    if (!file_->ReadAt(fileStart_ + int64_t(readPos_), head, sizeof head)) return kCorruptChunkTooLong;
    uint32_t stored = LoadU32(head), checksum = LoadU32(head + 4);
    unread -= kChunkHeaderSize;
    if (stored == 0) return kCorruptChunkEmpty;
    if (stored > unread || stored > kMaxChunkSize) return kCorruptChunkTooLong;

    uint64_t at = readPos_ + kChunkHeaderSize;
    chunk_.SetLen(int(stored));
    if (!file_->ReadAt(fileStart_ + int64_t(at), chunk_.Data(), stored)) return kCorruptChunkTooLong;
    if (size_t(chunk_.Len()) > peakChunk_) peakChunk_ = size_t(chunk_.Len());
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(chunk_.Data());
    if (PackageChecksum(bytes, stored) != checksum) return kCorruptChunkChecksum;
    readPos_ = at + stored;

    size_t length = stored;
    if (header_.Enciphered()) {
        long long plain = DecipherBuffer(cipher_, reinterpret_cast<uint8_t*>(chunk_.Data()), stored);
        length = plain < 0 ? 0 : size_t(plain);
    }

    // Drop the consumed items before appending, so only the unconsumed rest is
    // kept. Both blocks are kept for the next chunk: a fresh block of
    // megabytes per chunk doubles the time of a large install under Wine.
    if (itemsPos_ != 0) {
        items_.Erase(0, int(itemsPos_));
        itemsPos_ = 0;
    }
    if (compressed_) {
        // The chunk checksum covers the stored bytes only: the stream's own
        // Adler-32 is what tells that the records it produced are right.
        if (!Inflate(bytes, length, items_, kMaxChunkSize, nullptr, true)) return kCorruptChunkInflate;
    } else {
        if (size_t(items_.Len()) + length > kMaxInflated) return kCorruptChunkInflate;
        items_.AppendBytes(bytes, int(length));
    }
    if (size_t(items_.Len()) > peakItems_) peakItems_ = size_t(items_.Len());
    return 0;
}

int DataArea::Next(FileRecord& record) {
    // Skips whatever the caller left unread of a streamed record; otherwise its content would be
    // taken for the next item header.
    if (int code = FinishRecord()) return code;
    uint32_t length = 0;
    while (!HaveCompleteItem(length)) {
        // Reached only while the item is incomplete, so a large item that is already fully
        // buffered is still parsed whole.
        if (BufferedBytes() >= kItemHeaderSize && uint64_t(length) + kItemHeaderSize > kWholeItemLimit)
            return StartStreamedRecord(length, record);
        if (int code = FetchChunk()) return code;
    }
    const uint8_t* item = reinterpret_cast<const uint8_t*>(items_.Data()) + itemsPos_ + kItemHeaderSize;
    // The position moves on before parsing, but item remains valid because ParseRecord fetches
    // nothing.
    itemsPos_ += kItemHeaderSize + length;
    int code = ParseRecord(item, length, record);
    ++index_;
    return code;
}

// The reads follow the stored field order, and the icon and UI level are present only for certain
// flags or kinds, so a skipped or added read would shift the fields after it.
int DataArea::ParseFields(StreamReader& in, FileRecord& r) {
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

    // The content size comes from the header's table, not from the item, so index_ must be in
    // range and still be this record's; callers raise it afterwards.
    if (index_ >= header_.fileCount) return kCorruptContentChecksum;
    int32_t size = int32_t(header_.FileSize(index_));
    if (size < 0) return kCorruptRecordSizeNegative;
    if (uint32_t(size) > kMaxFileSize) return kCorruptRecordSizeTooLarge;
    r.contentSize = uint32_t(size);
    return 0;
}

int DataArea::ParseRecord(const uint8_t* item, size_t length, FileRecord& r) {
    StreamReader in(item, length);
    if (int code = ParseFields(in, r)) return code;
    const uint8_t* content;
    uint32_t checksum;
    if (!in.Skip(r.contentSize, content) || !in.ReadU32(checksum) || PackageChecksum(content, r.contentSize) != checksum)
        return kCorruptContentChecksum;
    // Points into items_ without a copy, hence valid only until the next fetch.
    r.content = content;
    return 0;
}

int DataArea::StartStreamedRecord(uint32_t length, FileRecord& r) {
    // The fields come first and are short (names and paths): a bounded prefix
    // of the item holds them.
    size_t prefix = length < kFieldsLimit ? length : kFieldsLimit;
    // A short item is awaited up to its own length, so this never asks for bytes beyond it.
    while (BufferedBytes() < kItemHeaderSize + prefix) {
        if (int code = FetchChunk()) return code;
    }
    StreamReader in(reinterpret_cast<const uint8_t*>(items_.Data()) + itemsPos_ + kItemHeaderSize, prefix);
    int code = ParseFields(in, r);
    ++index_;
    if (code) return code;
    size_t fields = in.Position();
    // Guarantees room for content and checksum, so itemLeft_ cannot drop below zero later. With
    // 100 bytes of fields and 5000 of content, the item needs at least 5104.
    if (uint64_t(fields) + r.contentSize + kContentChecksumSize > length) return kCorruptContentChecksum;
    itemsPos_ += kItemHeaderSize + fields;
    r.streamed = true;
    streaming_ = true;
    contentLeft_ = r.contentSize;
    itemLeft_ = length - fields;
    contentSum_ = ChecksumAccumulator();
    return 0;
}

int DataArea::ReadContent(const uint8_t*& piece, size_t& length) {
    piece = nullptr;
    length = 0;
    if (!streaming_) return 0;
    // The call after the last piece compares the checksum, so the content is confirmed only once
    // that call returns 0. For a record that is not streamed, the method returns at once with no
    // piece.
    if (contentLeft_ == 0) return FinishRecord();
    if (BufferedBytes() == 0) {
        if (int code = FetchChunk()) return code;
    }
    size_t n = BufferedBytes() < contentLeft_ ? BufferedBytes() : contentLeft_;
    piece = reinterpret_cast<const uint8_t*>(items_.Data()) + itemsPos_;
    itemsPos_ += n;
    contentLeft_ -= uint32_t(n);
    itemLeft_ -= n;
    contentSum_.Add(piece, n);
    length = n;
    return 0;
}

// Consumes count bytes across chunk borders, dropping them when to is null.
int DataArea::TakeItemBytes(uint8_t* to, size_t count) {
    while (count != 0) {
        if (BufferedBytes() == 0) {
            if (int code = FetchChunk()) return code;
        }
        size_t n = BufferedBytes() < count ? BufferedBytes() : count;
        if (to) {
            memcpy(to, items_.Data() + itemsPos_, n);
            to += n;
        }
        itemsPos_ += n;
        itemLeft_ -= n;
        count -= n;
    }
    return 0;
}

int DataArea::FinishRecord() {
    if (!streaming_) return 0;
    const uint8_t* piece;
    size_t n;
    // Unread content still has to pass through contentSum_, or the comparison below would fail.
    while (contentLeft_ != 0) {
        if (int code = ReadContent(piece, n)) return code;
    }
    uint8_t stored[kContentChecksumSize];
    // The four checksum bytes may be split between two chunks, so they are gathered before being
    // loaded.
    if (int code = TakeItemBytes(stored, sizeof stored)) return code;
    streaming_ = false;
    if (LoadU32(stored) != contentSum_.Finish()) return kCorruptContentChecksum;
    // Bytes after the checksum belong to the item and go with it, as they do
    // when an item is decoded whole.
    return TakeItemBytes(nullptr, size_t(itemLeft_));
}

}  // namespace pkg
