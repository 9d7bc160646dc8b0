/*
 * Checks an HTTP response reader that takes its input in pieces, comparing status, headers, body
 * and error code. The two large tables go through Read, which resets a reader, feeds it until it
 * fails or is done, closes it if asked and copies the result into an Outcome. The other tests call
 * the reader directly, with Reset before Feed and Close last, or try the parsing of chunk size
 * lines alone.
 */
#include "net/http_response.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Outcome {
    int error = 0;       // Feed's or Close's code
    bool done = false;
    int status = 0;
    std::string body;
};

// Feeds the answer in pieces of step bytes (so every split point is met),
// then closes the connection when close is set.
Outcome Read(const std::string& answer, int step, bool close, bool head = false, int64_t limit = 1 << 20) {
    HttpResponseReader reader;
    reader.Reset(head, limit);
    Outcome o;
    // Feeding stops once the reader is done. With step 1 the text after a counted body is
    // therefore not offered, while with step 4096 it arrives in the same piece and must be left
    // out of the body.
    for (size_t at = 0; at < answer.size() && !o.error && !reader.Done(); at += step) {
        int n = int(std::min<size_t>(step, answer.size() - at));
        o.error = reader.Feed(answer.data() + at, n);
    }
    // Close matters only for an answer that is still open, such as a body that runs until the
    // connection ends.
    if (!o.error && !reader.Done() && close) o.error = reader.Close();
    o.done = reader.Done();
    o.status = reader.Status();
    o.body.assign(reader.Body().CStr(), reader.Body().Len());
    return o;
}

TEST(HttpResponse, BodiesOfEveryKindWhateverTheSplit) {
    // A Content-Length that is not a number counts as no length, so that body runs until close. A
    // 204 has no body even when a length is given. The zero chunk ends a chunked body as soon as
    // its own line is complete, with or without the blank line after it.
    struct Case {
        const char* name;
        std::string answer;
        bool close;
        int status;
        const char* body;
    } cases[] = {
        {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello and more", false, 200, "hello"},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nWiki\r\n0\r\n\r\n", false, 200, "Wiki"},
        {"chunks with extension", "HTTP/1.1 200 OK\r\ntransfer-encoding: Chunked\r\n\r\n3;x=y\r\nabc\r\nA\r\n0123456789\r\n0\r\n",
         false, 200, "abc0123456789"},
        {"until close", "HTTP/1.0 200 OK\r\nServer: x\r\n\r\nall of it", true, 200, "all of it"},
        {"bare line feeds", "HTTP/1.1 404 Not Found\nContent-Length: 2\n\nno", false, 404, "no"},
        {"no body on 204", "HTTP/1.1 204 No Content\r\nContent-Length: 9\r\n\r\n", false, 204, ""},
        {"length that is not a number", "HTTP/1.1 200 OK\r\nContent-Length: 12abc\r\n\r\nrest", true, 200, "rest"},
    };
    for (const Case& c : cases)
        for (int step : {1, 3, 4096}) {
            // Steps of 1 and 3 split line ends, header names and chunk sizes across calls; 4096
            // delivers each answer whole.
            Outcome o = Read(c.answer, step, c.close);
            EXPECT_EQ(o.error, 0) << c.name << " step " << step;
            EXPECT_TRUE(o.done) << c.name << " step " << step;
            EXPECT_EQ(o.status, c.status) << c.name;
            EXPECT_EQ(o.body, c.body) << c.name << " step " << step;
        }
}

TEST(HttpResponse, HostileAnswersFailWithinTheirBounds) {
    std::string longLine = "HTTP/1.1 200 OK\r\nX: " + std::string(kMaxHttpLine + 10, 'a') + "\r\n\r\n";
    std::string manyHeaders = "HTTP/1.1 200 OK\r\n";
    // The <= makes one header more than kMaxHttpHeaders.
    for (int i = 0; i <= kMaxHttpHeaders; ++i) manyHeaders += "X-" + std::to_string(i) + ": v\r\n";
    // The limit is 1 << 20 = 1048576 bytes. A first chunk of FFFFF (1048575) bytes leaves room for
    // one more, so the second size line fails before its data comes. A closed connection gives
    // kHttpResetInBody inside a counted body, but kHttpReceiveFailed before the headers are
    // complete.
    struct Case {
        const char* name;
        std::string answer;
        bool close;
        int error;
    } cases[] = {
        {"no status code", "garbage\r\n\r\n", false, kHttpNoStatusCode},
        {"status not a number", "HTTP/1.1 abc\r\n\r\n", false, kHttpMalformed},
        {"endless header line", longLine, false, kHttpMalformed},
        {"too many headers", manyHeaders, false, kHttpMalformed},
        {"chunk size not hex", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false, kHttpMalformed},
        {"chunk size too large", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFF\r\n", false, kHttpMalformed},
        {"negative chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n-1\r\n", false, kHttpMalformed},
        {"chunk longer than it says", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabcd\r\n", false, kHttpMalformed},
        {"length beyond the limit", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\n", false, kHttpMalformed},
        {"body beyond the limit", "HTTP/1.1 200 OK\r\n\r\n" + std::string((1 << 20) + 1, 'x'), false, kHttpMalformed},
        {"chunks beyond the limit", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFF\r\n" + std::string(0xFFFFF, 'x') +
                                        "\r\nFFFFF\r\n", false, kHttpMalformed},
        {"closed in a counted body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", true, kHttpResetInBody},
        {"closed in the headers", "HTTP/1.1 200 OK\r\nContent-", true, kHttpReceiveFailed},
        {"closed before anything", "", true, kHttpReceiveFailed},
    };
    for (const Case& c : cases) {
        Outcome o = Read(c.answer, 4096, c.close);
        EXPECT_EQ(o.error, c.error) << c.name;
    }
}

TEST(HttpResponse, HeadersAreLowerCasedTrimmedAndTheLastOneWins) {
    HttpResponseReader reader;
    reader.Reset(true);
    // The two X-Twice lines differ only in case and count as the same header. The line without a
    // colon is passed over without an error.
    std::string answer = "HTTP/1.1 302 Found\r\nLocation:  /a \r\nX-Twice: 1\r\nx-twice: 2\r\nno colon here\r\n\r\n";
    EXPECT_EQ(reader.Feed(answer.data(), int(answer.size())), 0);
    EXPECT_TRUE(reader.Done());  // HEAD: no body whatever the headers say
    ASSERT_NE(reader.Header("location"), nullptr);
    EXPECT_STREQ(reader.Header("location")->CStr(), "/a");
    EXPECT_STREQ(reader.Header("x-twice")->CStr(), "2");
    // Names are stored in lower case and the lookup compares exactly, so callers must ask in lower
    // case.
    EXPECT_EQ(reader.Header("Location"), nullptr);
}

TEST(HttpResponse, AHeadAnswerCutShortStillGivesItsStatus) {
    HttpResponseReader reader;
    reader.Reset(true);
    // The blank line that ends the headers never comes. Close accepts this after a HEAD request,
    // while another answer cut in its headers gives kHttpReceiveFailed.
    std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n";
    EXPECT_EQ(reader.Feed(answer.data(), int(answer.size())), 0);
    EXPECT_EQ(reader.Close(), 0);
    EXPECT_EQ(reader.Status(), 200);
}

TEST(HttpResponse, ChunkSizeLines) {
    // The largest size accepted is ffffffff; 100000000 is one more and is refused. A blank may
    // follow the digits but not precede them, and a 0x prefix is not allowed.
    struct Case {
        const char* line;
        bool ok;
        int64_t size;
    } cases[] = {{"0", true, 0},       {"1a", true, 26},      {"1A;name=v", true, 26}, {"ffffffff", true, 0xffffffffLL},
                 {"100000000", false, 0}, {"", false, 0}, {" 5", false, 0},  {"5 ", true, 5}, {"0x5", false, 0}};
    for (const Case& c : cases) {
        int64_t size = -1;
        EXPECT_EQ(ParseChunkSize(String(c.line), size), c.ok) << c.line;
        if (c.ok) {
            EXPECT_EQ(size, c.size) << c.line;
        }
    }
}

}  // namespace
