#pragma once

// The data area: chunks whose decoded bytes form the item stream, one item
// per file record. Records are pulled strictly in index order. At any moment
// the reader holds at most one chunk's stored bytes (only when they must be
// copied from the file), the unconsumed rest of the item stream and the
// chunk's output appended to it. The data area is read through the installer
// file chunk by chunk, never through the mapped section: pages of the mapped
// image, once touched, stay in the working set.
//
// A record whose item is longer than kWholeItemLimit is not gathered whole:
// Next() returns its fields with content null, and ReadContent() hands its
// content out piece by piece, so a large file never costs its size in memory.

#include <cstddef>
#include <cstdint>

#include "base/string.h"
#include "package/blowfish.h"
#include "package/byte_source.h"
#include "package/checksum.h"
#include "package/file_record.h"
#include "package/package_header.h"

namespace pkg {

// Items up to this length are decoded whole, their content by reference.
constexpr size_t kWholeItemLimit = size_t(1) << 20;

class DataArea {
public:
    // From the section: [dataOffset, packageLength) of the section whose raw
    // data starts at sectionStart in the file, read through the file.
    int OpenInSection(const ByteSource& file, int64_t sectionStart, size_t sectionSize, const PackageHeader& header,
                      size_t dataOffset, bool compressed);
    // From the installer file: [start, end of file). A failed read returns
    // kStatusDataReadFailed with FailedRead() telling what was asked.
    int OpenInFile(const ByteSource& file, int64_t start, const PackageHeader& header, bool compressed);

    // The next record, in index order. 0, or a corrupt-package code. The rest
    // of a streamed record's content that nobody read is skipped (and checked).
    int Next(FileRecord& record);
    // The next piece of the content of a streamed record (Next() left its
    // content null): 0 and a length of 0 after the last piece, once the
    // content checksum matched; or a corrupt-package code. A piece stays valid
    // until the next call.
    int ReadContent(const uint8_t*& piece, size_t& length);
    // Skips what is left of a streamed record's content, checking it.
    int FinishRecord();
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
    int ParseFields(StreamReader& in, FileRecord& record);
    int StartStreamedRecord(uint32_t length, FileRecord& record);
    int TakeItemBytes(uint8_t* to, size_t count);
    int OpenRange(const ByteSource& file, int64_t start);

    PackageHeader header_;
    bool compressed_ = false;
    Blowfish cipher_{nullptr, 0};  // keyed once per package when enciphered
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
    // The streamed record: content bytes not yet handed out, item bytes not
    // yet consumed (content, checksum and anything after it), and the sum.
    bool streaming_ = false;
    uint32_t contentLeft_ = 0;
    uint64_t itemLeft_ = 0;
    ChecksumAccumulator contentSum_;
};

}  // namespace pkg
