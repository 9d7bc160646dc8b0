#pragma once

// Reading one HTTP/1.1 response from bytes as they arrive: the status line,
// the header lines and a chunked, counted or close-delimited body. The other
// end is not trusted, so every part of the answer is bounded: a line longer
// than kMaxHttpLine, more than kMaxHttpHeaders header lines, a body beyond
// the reader's limit or a chunk size that is not plain hexadecimal ends the
// reading with kHttpMalformed instead of growing without end.
//
// Portable: the host tree fuzzes it.

#include "base/fr_core.h"
#include "base/hash_map.h"

constexpr int kHttpReceiveFailed = 1001;
constexpr int kHttpNoStatusCode = 1002;
constexpr int kHttpResetInBody = 1014;
constexpr int kHttpMalformed = 1015;      // the answer broke a limit or the grammar

constexpr int kMaxHttpLine = 8192;               // status, header and chunk-size lines
constexpr int kMaxHttpHeaders = 100;
constexpr int64_t kDefaultHttpBodyLimit = 16 << 20;

class HttpResponseReader {
  public:
    enum Phase { kStatus, kHeaders, kBody, kDone };

    // A HEAD answer (or 1xx, 204, 304) has no body whatever its headers say.
    void Reset(bool headRequest, int64_t bodyLimit = kDefaultHttpBodyLimit);

    // Consumes len bytes; 0 while more is wanted or once the response is
    // complete (Done()), else an error code. Bytes after the end are ignored.
    int Feed(const char* data, int len);
    // The server closed the connection: 0 when that ends the response (a
    // close-delimited body), else kHttpResetInBody or kHttpReceiveFailed.
    int Close();

    bool Done() const { return phase_ == kDone; }
    Phase CurrentPhase() const { return phase_; }
    int Status() const { return status_; }
    // The trimmed value of a header (name in lower case), or null.
    const String* Header(const char* lowerName) const;
    const String& Body() const { return body_; }
    String& Body() { return body_; }
    // Bytes of the body announced by "content-length", else -1.
    int64_t ExpectedLength() const { return bodyMode_ == kLength ? length_ : -1; }

  private:
    enum BodyMode { kNone, kLength, kChunked, kUntilClose };
    enum ChunkState { kChunkSize, kChunkData, kChunkEnd };

    int TakeLine(const char*& p, const char* end, String& line, bool& complete);
    int OnStatusLine(const String& line);
    int OnHeaderLine(const String& line);
    int StartBody();
    int FeedBody(const char*& p, const char* end);
    int FeedChunked(const char*& p, const char* end);
    int AppendBody(const char* p, int64_t n);

    Phase phase_ = kStatus;
    BodyMode bodyMode_ = kNone;
    ChunkState chunk_ = kChunkSize;
    bool head_ = false;
    int status_ = 0;
    int headerCount_ = 0;
    int64_t length_ = 0;     // counted body: its length; chunked: bytes left of the chunk
    int64_t bodyLimit_ = kDefaultHttpBodyLimit;
    String line_;            // the unfinished line
    String body_;
    HashMap<String, String> headers_;
};

// Parses a chunk-size line ("1A", "1a;name=value"); false for anything that
// is not 1 to 8 hexadecimal digits.
bool ParseChunkSize(const String& line, int64_t& size);
