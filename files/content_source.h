#pragma once

// The content of one installed file as the writer takes it: held in memory
// (most records, the uninstaller program), or pulled from the data area piece
// by piece (records too large to decode whole), which can be read only once.

#include "base/file.h"
#include "package/data_area.h"

class ContentSource {
public:
    virtual ~ContentSource() = default;
    // Writes the whole content to an open file. False on a failed write
    // (GetLastError tells why) or on a damaged package (CorruptCode() != 0).
    virtual bool WriteTo(File& file) = 0;
    // Whether the file at path holds exactly what WriteTo wrote.
    virtual bool Matches(const String& path) = 0;
    // False once a single-pass source has been consumed, even in part.
    virtual bool CanWrite() const = 0;
    // Whether the content can be read only once, its checksum known only
    // at its end.
    virtual bool SinglePass() const { return false; }
    int CorruptCode() const { return corrupt_; }

protected:
    int corrupt_ = 0;
};

class MemoryContent : public ContentSource {
public:
    MemoryContent(const char* content, int length) : content_(content), length_(length) {}
    bool WriteTo(File& file) override { return file.Write(content_, length_); }
    bool Matches(const String& path) override;
    bool CanWrite() const override { return true; }

private:
    const char* content_;
    int length_;
};

// The content of the streamed record the data area stands at.
class StreamedContent : public ContentSource {
public:
    explicit StreamedContent(pkg::DataArea& data) : data_(data) {}
    bool WriteTo(File& file) override;
    // Compared by length and checksum: the content is not there to read again.
    bool Matches(const String& path) override;
    bool CanWrite() const override { return !used_; }
    bool SinglePass() const override { return true; }

private:
    pkg::DataArea& data_;
    bool used_ = false;
    int64_t written_ = 0;
    pkg::ChecksumAccumulator sum_;
};
