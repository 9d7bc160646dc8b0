/*
 * Parses an HTTP response piece by piece, however the network splits it. Feed moves through status
 * line, headers and body, with TakeLine keeping an unfinished line in line_ until the next call.
 * StartBody decides from the status and headers how the body ends: at once, after a given length,
 * after the last chunk, or when the connection closes. Reset must come before each response, and
 * Close tells the reader that no more bytes will follow. Line length, header count and body size
 * are limited, and going over a limit gives kHttpMalformed.
 */
#include "net/http_response.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A "content-length" of digits only; a value with anything else is not a
// length, and the body then runs until the connection closes.
bool ParseLength(const String& value, int64_t& length) {
    // Eighteen digits stay below the int64_t maximum of about 9.2 * 10^18, so the sum cannot
    // overflow.
    if (value.IsEmpty() || value.Len() > 18) return false;
    int64_t n = 0;
    for (int i = 0; i < value.Len(); ++i) {
        if (!IsDigit(value.At(i))) return false;
        n = n * 10 + (value.At(i) - '0');
    }
    length = n;
    return true;
}

}  // namespace

// Reads the hexadecimal size before any extension: "1A;x=y" gives 1 * 16 + 10 = 26. Eight digits
// at most keep the value within 4294967295. On failure size is left as it was.
bool ParseChunkSize(const String& line, int64_t& size) {
    int end = line.FindChar(';');
    if (end < 0) end = line.Len();
    while (end > 0 && (line.At(end - 1) == ' ' || line.At(end - 1) == '\t')) --end;
    if (end == 0 || end > 8) return false;
    int64_t n = 0;
    for (int i = 0; i < end; ++i) {
        int v = HexValue(line.At(i));
        if (v < 0) return false;
        n = n * 16 + v;
    }
    size = n;
    return true;
}

void HttpResponseReader::Reset(bool headRequest, int64_t bodyLimit) {
    phase_ = kStatus;
    bodyMode_ = kNone;
    chunk_ = kChunkSize;
    head_ = headRequest;
    status_ = 0;
    headerCount_ = 0;
    length_ = 0;
    bodyLimit_ = bodyLimit;
    // A partial line left from an aborted response would otherwise become the start of the next
    // status line.
    line_.Clear();
    body_.Clear();
    headers_.Clear();
}

const String* HttpResponseReader::Header(const char* lowerName) const { return headers_.Get(String(lowerName)); }

// Collects bytes up to a line feed into line (without CR LF); complete tells
// whether the line ended.
int HttpResponseReader::TakeLine(const char*& p, const char* end, String& line, bool& complete) {
    const char* lf = p;
    while (lf < end && *lf != '\n') ++lf;
    int64_t piece = lf - p;
    // Includes what earlier calls left in line_, so a line sent in small pieces meets the same
    // limit. The check comes before the append, so the cast to int loses nothing.
    if (int64_t(line_.Len()) + piece > kMaxHttpLine) return kHttpMalformed;
    line_.Append(p, int(piece));
    complete = lf < end;
    p = complete ? lf + 1 : end;
    if (complete) {
        // Removed only when the line is complete, because the CR may arrive at the end of one read
        // and its LF at the start of the next.
        line_.RemoveTrailingChar('\r');
        line.TakeOver(line_);
        line_.Clear();
    }
    return 0;
}

int HttpResponseReader::OnStatusLine(const String& line) {
    int space = line.FindChar(' ');
    if (space < 0) return kHttpNoStatusCode;
    int code = 0, digits = 0;
    // Reads up to four digits so that a code that is too long shows: "HTTP/1.1 200 OK" gives 200,
    // while "2000" counts four digits and is refused instead of passing as 200.
    for (int i = space + 1; i < line.Len() && IsDigit(line.At(i)) && digits < 4; ++i, ++digits)
        code = code * 10 + (line.At(i) - '0');
    if (digits != 3) return kHttpMalformed;
    status_ = code;
    phase_ = kHeaders;
    return 0;
}

int HttpResponseReader::OnHeaderLine(const String& line) {
    if (line.IsEmpty()) return StartBody();
    // Counted before the colon is looked for, so lines that are not headers use up the limit too.
    if (++headerCount_ > kMaxHttpHeaders) return kHttpMalformed;
    String name, value;
    if (!line.SplitAtFirst(":", &name, &value)) return 0;  // not a header; nothing to keep
    name.ToLowerAscii();
    name.Trim();
    value.Trim();
    headers_.Set(name, value);
    return 0;
}

int HttpResponseReader::StartBody() {
    phase_ = kBody;
    // These answers have no body even if a length is given; a HEAD answer may state the length a
    // GET would have had. The order of the cases matters: chunked also wins over a content length.
    bool bodiless = head_ || (status_ >= 100 && status_ < 200) || status_ == 204 || status_ == 304;
    const String* encoding = Header("transfer-encoding");
    const String* length = Header("content-length");
    if (bodiless) {
        phase_ = kDone;
    } else if (encoding && encoding->StartsWithI("chunked")) {
        bodyMode_ = kChunked;
    } else if (length && ParseLength(*length, length_)) {
        if (length_ > bodyLimit_) return kHttpMalformed;
        bodyMode_ = kLength;
        // A claimed length is not yet data: grow with what really arrives.
        body_.Reserve(int(length_ < (1 << 20) ? length_ : (1 << 20)));
        // Has to finish here, since with no body bytes to come FeedBody would not be called to
        // notice the end.
        if (length_ == 0) phase_ = kDone;
    } else {
        bodyMode_ = kUntilClose;
    }
    return 0;
}

int HttpResponseReader::AppendBody(const char* p, int64_t n) {
    if (int64_t(body_.Len()) + n > bodyLimit_) return kHttpMalformed;
    body_.Append(p, int(n));
    return 0;
}

// Cycles through size line, data and the line end after the data. "5", "hello", an empty line and
// "0" leave "hello" in the body and end it. Here length_ counts down the rest of the current
// chunk, unlike in kLength mode, where it stays the total.
int HttpResponseReader::FeedChunked(const char*& p, const char* end) {
    while (p < end && phase_ != kDone) {
        if (chunk_ == kChunkSize) {
            String line;
            bool complete = false;
            if (int e = TakeLine(p, end, line, complete)) return e;
            if (!complete) return 0;
            if (!ParseChunkSize(line, length_)) return kHttpMalformed;
            // Refuses an oversized chunk by its announced size, before any of its data is stored.
            if (int64_t(body_.Len()) + length_ > bodyLimit_) return kHttpMalformed;
            // The last chunk ends the body; trailers are not waited for.
            if (length_ == 0) phase_ = kDone;
            else chunk_ = kChunkData;
        } else if (chunk_ == kChunkData) {
            int64_t n = end - p < length_ ? end - p : length_;
            if (int e = AppendBody(p, n)) return e;
            p += n;
            length_ -= n;
            if (length_ == 0) chunk_ = kChunkEnd;
        } else {
            String line;
            bool complete = false;
            if (int e = TakeLine(p, end, line, complete)) return e;
            if (!complete) return 0;
            if (!line.IsEmpty()) return kHttpMalformed;  // data beyond the announced size
            chunk_ = kChunkSize;
        }
    }
    return 0;
}

int HttpResponseReader::FeedBody(const char*& p, const char* end) {
    if (bodyMode_ == kChunked) return FeedChunked(p, end);
    int64_t n = end - p;
    if (bodyMode_ == kLength) {
        int64_t left = length_ - body_.Len();
        // With a length of 10, 7 bytes stored and 5 arriving, only 3 are taken; the phase then
        // becomes kDone and Feed ignores the other 2.
        if (n > left) n = left;
    }
    if (int e = AppendBody(p, n)) return e;
    p += n;
    if (bodyMode_ == kLength && body_.Len() == length_) phase_ = kDone;
    return 0;
}

int HttpResponseReader::Feed(const char* data, int len) {
    const char* p = data;
    const char* end = data + (len > 0 ? len : 0);
    // One read may hold several stages, so the loop goes on until the bytes are used up or the
    // response is done. The helpers advance p themselves.
    while (p < end && phase_ != kDone) {
        if (phase_ == kBody) {
            if (int e = FeedBody(p, end)) return e;
            continue;
        }
        String line;
        bool complete = false;
        if (int e = TakeLine(p, end, line, complete)) return e;
        if (!complete) break;
        int e = phase_ == kStatus ? OnStatusLine(line) : OnHeaderLine(line);
        if (e) return e;
    }
    return 0;
}

// Succeeds when the answer is already complete or may end with the connection. A body cut short of
// its length or last chunk gives kHttpResetInBody; an end before the body gives
// kHttpReceiveFailed.
int HttpResponseReader::Close() {
    if (phase_ == kDone) return 0;
    if (head_ && phase_ == kHeaders) {  // a HEAD answer needs no more than its status
        phase_ = kDone;
        return 0;
    }
    if (phase_ == kBody && bodyMode_ == kUntilClose) {
        phase_ = kDone;
        return 0;
    }
    return phase_ == kBody ? kHttpResetInBody : kHttpReceiveFailed;
}
