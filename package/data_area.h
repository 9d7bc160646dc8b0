#pragma once

// The data area: chunks whose decoded bytes form the item stream, one item
// per file record. Records are pulled strictly in index order. At any moment
// the reader holds at most one chunk's stored bytes (only when they must be
// copied: read from the file, or deciphered), the unconsumed rest of the item
// stream and the chunk's output appended to it; the data area itself is used
// in place in the mapped section, or read from the file chunk by chunk.

#include <cstddef>
#include <cstdint>

#include "base/string.h"
#include "package/blowfish.h"
#include "package/byte_source.h"
#include "package/file_record.h"
#include "package/package_header.h"

namespace pkg {

class DataArea {
public:
    // From the mapped section: [dataOffset, packageLength) of the section.
    int OpenInImage(const uint8_t* section, size_t sectionSize, const PackageHeader& header, size_t dataOffset,
                    bool compressed);
    // From the installer file: [start, end of file). A failed read returns
    // kStatusDataReadFailed with FailedRead() telling what was asked.
    int OpenInFile(const ByteSource& file, int64_t start, const PackageHeader& header, bool compressed);

    // The next record, in index order. 0, or a corrupt-package code.
    int Next(FileRecord& record);
    int32_t NextIndex() const { return index_; }
    bool AtEnd() const { return index_ >= header_.fileCount; }
    // After the last record both must be 0: data-area bytes no chunk took,
    // and decoded item-stream bytes no record took.
    uint64_t UnreadBytes() const { return length_ - readPos_; }
    size_t BufferedBytes() const { return size_t(items_.Len()) - itemsPos_; }

    // Releases the buffers (after the last record).
    void Close();

    void FailedRead(int32_t& length, int64_t& position) const {
        length = failedLength_;
        position = failedPosition_;
    }
    // Largest stored-chunk copy and item-stream size held so far (bytes).
    size_t PeakChunkCopy() const { return peakChunk_; }
    size_t PeakItemStream() const { return peakItems_; }

private:
    int Start(const PackageHeader& header, bool compressed);
    int FetchChunk();
    bool HaveCompleteItem(uint32_t& length) const;
    int ParseRecord(const uint8_t* item, size_t length, FileRecord& record);

    PackageHeader header_;
    bool compressed_ = false;
    Blowfish cipher_{nullptr, 0};  // keyed once per package when enciphered
    const uint8_t* image_ = nullptr;  // the data area in the section, or null
    const ByteSource* file_ = nullptr;
    int64_t fileStart_ = 0;
    uint64_t length_ = 0;   // D
    uint64_t readPos_ = 0;  // bytes of the data area consumed by chunks
    String chunk_;          // copied stored bytes of the chunk being decoded
    String items_;          // item stream; [itemsPos_, Len()) unconsumed
    size_t itemsPos_ = 0;
    int32_t index_ = 0;
    int32_t failedLength_ = 0;
    int64_t failedPosition_ = 0;
    size_t peakChunk_ = 0;
    size_t peakItems_ = 0;
};

}  // namespace pkg
