#pragma once

// HttpClient: one HTTP/1.1 request sequence (redirects, the retry after a
// 500) over plain TCP, with progress through a callback that may cancel.
// It has no TLS: an "https:" URL is refused rather than sent in the clear;
// secure requests go through the system's Internet functions
// (net/internet_request.h).

#include <stdint.h>

#include "base/fr_core.h"
#include "net/form_body.h"
#include "net/http_response.h"
#include "net/http_url.h"
#include "net/socks_proxy.h"
#include "net/tcp_connection.h"

// Request options.
constexpr unsigned kHttpPost = 0x1;
constexpr unsigned kHttpNoTemporaryRedirects = 0x2;   // 302, 303, 307
constexpr unsigned kHttpNoPermanentRedirects = 0x4;   // 301, 308
constexpr unsigned kHttpSecure = 0x8;                 // set by an "https:" URL
constexpr unsigned kHttpDirect = 0x10;                // no proxy
constexpr unsigned kHttpHead = 0x20;
constexpr unsigned kHttpReportFinalUrl = 0x40;

// Result codes besides the HTTP status (kHttpReceiveFailed, kHttpNoStatusCode,
// kHttpResetInBody and kHttpMalformed: net/http_response.h; kHttpEmptyUrl:
// net/http_url.h).
constexpr int kHttpNotConnected = 1005;
constexpr int kHttpCancelled = 1006;
constexpr int kHttpInactive = 1007;
constexpr int kHttpUnresolved = 1008;
constexpr int kHttpNoSocket = 1009;
constexpr int kHttpSendFailed = 1012;
constexpr int kHttpSecureRefused = 1016;  // "https:" would go out as plain text

// Redirects followed in one request at most; the last answer then stands.
constexpr int kMaxHttpRedirects = 10;

// Called with (position, range 10000, status text, user data); true cancels.
typedef bool (*HttpProgress)(int position, int range, const char* status, void* user);

class HttpClient {
  public:
    // The status code or one of the result codes above. body (may be null)
    // gets the response body; extraHeaders goes into the request as it is
    // (for a POST: MultipartFormRequest's text).
    int Request(const String& url, String* body, const String& extraHeaders, unsigned options,
                String* finalUrl = nullptr);

    // The trimmed value of a response header, or null; and as an integer
    // (INT32_MIN when missing or not starting with a digit).
    const String* Header(const char* name) const;
    int32_t HeaderInt(const char* name) const;
    // The Windows Sockets error of the last failed connection or transfer.
    int SocketError() const { return socketError_; }

    int inactivityLimitMs = 60000;  // longest wait for the next received byte
    int timeLimitMs = 120000;       // whole exchange, so a slow drip cannot hold us
    int connectWaitMs = 30000;
    int64_t bodyLimit = kDefaultHttpBodyLimit;
    uint32_t localAddress = 0;      // bind to it first (network order) when not 0
    SocksProxy proxy;               // none: the process's proxy, unless kHttpDirect
    HttpProgress progress = nullptr;
    void* progressUser = nullptr;
    String contentType, contentSubtype, charset;  // lower case, from "content-type"
    String proxyFailure;  // why the proxy's name could not be resolved

  private:
    int Exchange(const HttpTarget& target, const char* method, const String& extraHeaders, bool head);
    int Connect(const HttpTarget& target);
    int ConnectThroughProxy(const HttpTarget& target, const SocksProxy& via);
    int ReadResponse(bool head);
    bool ReportReading(int& shown, bool head);
    bool Progress(int position, const char* status);
    void ReadContentType();

    HttpResponseReader reader_;
    int socketError_ = 0;
    uint32_t started_ = 0;
    bool direct_ = false;
    TcpConnection connection_;
};

// A text for a result code of Request or a socket error: for the log.
String HttpResultText(int code, int socketError);

// One request with a fresh client whose answer nobody reads: a POST of
// fields when given, else a GET; timeLimitMs bounds the whole exchange and
// every wait in it.
int OneShotRequest(const String& url, const Vector<FormField>* fields, int timeLimitMs,
                   HttpProgress progress = nullptr, void* user = nullptr);
