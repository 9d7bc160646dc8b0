/*
 * Carries out HTTP requests over plain TCP. Request loops over the redirect targets; for each one
 * Exchange connects, directly or through a SOCKS proxy, sends the request and lets ReadResponse
 * feed the received bytes to reader_ until the answer is complete. started_ is set once per
 * Request, so the time limit checked while reading spans retries and redirects together. reader_
 * keeps the headers of the last answer read, which is where Header and HeaderInt look after the
 * call. A progress callback that returns true ends the exchange with kHttpCancelled.
 */
#include <winsock2.h>

#include "net/http_client.h"

#include "base/error_text.h"
#include "net/socket_error_text.h"

namespace {

constexpr int kRange = 10000;
constexpr int kReceiveChunk = 4096;
// Longest single wait for data in ReadResponse; kept short so that the progress callback gets
// regular chances to cancel.
constexpr int kPollMs = 20;

bool IsRedirect(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }
bool IsPermanent(int status) { return status == 301 || status == 308; }

// A POST that a 303 turns into a GET loses its form: the header lines up
// to the empty line stay, without the content type and length.
String WithoutForm(const String& extraHeaders) {
    String head(extraHeaders);
    int end = head.Find("\r\n\r\n");
    // Keeps the CR LF of the last header line but drops the empty line and the form after it,
    // since Exchange adds the empty line itself. "X: 1", "Content-Length: 5", an empty line and a
    // body come down to the "X: 1" line. Text without an empty line is treated as headers
    // throughout.
    if (end >= 0) head.KeepRange(0, end + 2);
    String kept;
    for (int pos = 0; pos < head.Len();) {
        int next = head.FindEndOfLine(pos, false, true);
        String line = head.Substr(pos, next - pos);
        pos = next;
        if (line.StartsWithI("Content-Type:") || line.StartsWithI("Content-Length:")) continue;
        kept.Append(line);
    }
    return kept;
}

}  // namespace

bool HttpClient::Progress(int position, const char* status) {
    // Without a callback this returns false, so nothing is ever cancelled.
    return progress && progress(position, kRange, status, progressUser);
}

int HttpClient::ConnectThroughProxy(const HttpTarget& target, const SocksProxy& via) {
    uint32_t address = 0;
    int error = 0;
    if (ResolveHostName(via.host, address, &error) != 0) {
        // The caller sees the general proxy error in socketError_; the real cause of the failed
        // lookup is kept as text in proxyFailure.
        socketError_ = kProxyFailed;
        const char* text = SocketErrorText(error);
        proxyFailure.Format("Failed to resolve the proxy server, code %d: %s", error,
                            text ? text : ErrorTextA(DWORD(error)).CStr());
        return kHttpUnresolved;
    }
    if (!connection_.Connect(address, via.port, localAddress, connectWaitMs)) {
        socketError_ = connection_.LastError();
        return kHttpNotConnected;
    }
    // The proxy gets the target's host name as it stands; only the proxy's own name is resolved on
    // this side.
    if (!SocksConnect(connection_, via, target.host, target.port, connectWaitMs)) {
        socketError_ = kProxyFailed;
        return kHttpNotConnected;
    }
    return 0;
}

int HttpClient::Connect(const HttpTarget& target) {
    if (Progress(0, "Connecting...")) return kHttpCancelled;
    // A proxy set on this client wins, even with kHttpDirect. Otherwise direct_ picks the unset
    // member, which means no proxy, and only without direct_ does the process's proxy apply.
    SocksProxy via = proxy.IsSet() || direct_ ? proxy : ProcessProxy();
    if (via.IsSet()) return ConnectThroughProxy(target, via);
    uint32_t address = 0;
    if (ResolveHostName(target.host, address, &socketError_) != 0) return kHttpUnresolved;
    if (!connection_.Connect(address, target.port, localAddress, connectWaitMs)) {
        socketError_ = connection_.LastError();
        // These two errors mean that no socket could be had at all, which says nothing about the
        // server, so they get a result code of their own.
        return socketError_ == WSANOTINITIALISED || socketError_ == WSAEMFILE ? kHttpNoSocket : kHttpNotConnected;
    }
    return 0;
}

// Each stage of the answer is reported once, also when one read brought
// several; the body's progress follows the bytes (or the time when the
// length is unknown).
bool HttpClient::ReportReading(int& shown, bool head) {
    static const char* const kTexts[] = {"Receiving status...", "Receiving headers...", "Downloading..."};
    static const int kPositions[] = {750, 1000, 1250};
    int phase = reader_.CurrentPhase();
    int last = head ? HttpResponseReader::kHeaders : HttpResponseReader::kBody;
    // A finished answer counts as its last stage. For a HEAD request that stage is the headers, so
    // "Downloading..." is not reported for it.
    if (phase > last) phase = last;
    // shown is the index of the last stage reported, starting at -1. If it is 0 and one read
    // brings the whole answer, this loop reports 1000 and then 1250.
    while (shown < phase) {
        ++shown;
        if (Progress(kPositions[shown], kTexts[shown])) return true;
    }
    if (phase != HttpResponseReader::kBody || reader_.Done()) return false;
    int64_t expected = reader_.ExpectedLength();
    // The body fills the range from 1250 to 10000: 1000 of 2000 bytes give 1250 + 8750 * 0.5 =
    // 5625. With no known length, 30 of 120 seconds give 3437.
    double fraction = expected > 0 ? double(reader_.Body().Len()) / double(expected)
                                   : double(GetTickCount() - started_) / double(timeLimitMs);
    if (fraction > 1) fraction = 1;
    return Progress(1250 + int((kRange - 1250) * fraction), kTexts[2]);
}

int HttpClient::ReadResponse(bool head) {
    reader_.Reset(head, bodyLimit);
    char buffer[kReceiveChunk];
    DWORD lastData = GetTickCount();
    int shown = -1;
    for (;;) {
        // Comes before the Done check, so the stages brought by the last read are still reported.
        if (ReportReading(shown, head)) return kHttpCancelled;
        if (reader_.Done()) break;
        DWORD now = GetTickCount();
        // The unsigned differences stay right when the tick counter wraps to 0. lastData moves
        // with each piece received, while started_ stays fixed, so a server that sends a byte now
        // and then still runs into the time limit.
        if (now - lastData >= DWORD(inactivityLimitMs) || now - started_ >= DWORD(timeLimitMs)) return kHttpInactive;
        int n = connection_.ReceiveSome(buffer, sizeof buffer, kPollMs);
        if (n > 0) {
            lastData = GetTickCount();
            if (int e = reader_.Feed(buffer, n)) return e;
        } else if (n == TcpConnection::kClosed) {
            if (int e = reader_.Close()) return e;
        } else if (n == TcpConnection::kFailed) {
            socketError_ = connection_.LastError();
            // A reset ends a body that runs until the connection closes.
            if (socketError_ != WSAECONNRESET) return kHttpReceiveFailed;
            // The reader decides whether the answer may end here: a body without a stated length
            // is complete, while one with bytes still due gives an error.
            if (int e = reader_.Close()) return e;
        }
    }
    return reader_.Status();
}

int HttpClient::Exchange(const HttpTarget& target, const char* method, const String& extraHeaders, bool head) {
    if (int e = Connect(target)) return e;
    String request;
    request.AppendList(method, " ", target.path.CStr(), " HTTP/1.1\r\nHost: ", target.hostHeader.CStr(), "\r\n",
                       nullptr);
    // A default that gives way to a User-Agent line supplied by the caller.
    if (extraHeaders.Find("User-Agent:") < 0) request.AppendList("User-Agent: Ferrule ", "14.0", "\r\n", nullptr);
    request.Append(extraHeaders);
    // For a request without a form this is the empty line that ends the headers, so extra header
    // lines must each end in CR LF.
    request.Append("\r\n");
    if (Progress(500, "Querying...")) return kHttpCancelled;
    // The send gets the smaller of the inactivity limit and what is left of the total: after 100
    // of 120 seconds it may take 20 seconds, not 60.
    int left = timeLimitMs - int(GetTickCount() - started_);
    if (!connection_.SendAll(request.CStr(), request.Len(), left < inactivityLimitMs ? left : inactivityLimitMs)) {
        socketError_ = connection_.LastError();
        return kHttpSendFailed;
    }
    int status = ReadResponse(head);
    // Runs after failed reads too, so the content type fields do not keep values from an earlier
    // answer.
    ReadContentType();
    return status;
}

int HttpClient::Request(const String& url, String* body, const String& extraHeaders, unsigned options,
                        String* finalUrl) {
    started_ = GetTickCount();
    socketError_ = 0;
    proxyFailure.Clear();
    String current(url);
    String extra(extraHeaders);
    bool post = options & kHttpPost;
    bool head = options & kHttpHead;
    direct_ = options & kHttpDirect;
    int status = 0;
    HttpTarget target;
    for (int redirects = 0;; ++redirects) {
        if (int e = ParseHttpUrl(current, target)) return e;
        // Checked for every target, so a redirect from "http:" to "https:" is refused as well.
        // Both early returns leave the caller's body string untouched.
        if (target.secure) return kHttpSecureRefused;
        const char* method = post ? "POST" : head ? "HEAD" : "GET";
        status = Exchange(target, method, extra, head);
        if (status == 500 && redirects == 0) {  // one more try: a server restarting
            // Exchange opens a connection of its own, so the old one is closed before the second
            // try. Only the first target gets this retry.
            connection_.Close();
            status = Exchange(target, method, extra, head);
        }
        connection_.Close();
        const String* location = reader_.Header("location");
        // Ten redirects are followed at most; the answer of the eleventh target stands, even when
        // it is a redirect itself.
        if (!IsRedirect(status) || !location || location->IsEmpty() || redirects >= kMaxHttpRedirects) break;
        if (options & (IsPermanent(status) ? kHttpNoPermanentRedirects : kHttpNoTemporaryRedirects)) break;
        // Only a 303 changes the method. The other redirects send the same method and form again
        // to the new target.
        if (status == 303 && post) {
            post = false;
            extra = WithoutForm(extra);
        }
        current = RedirectUrl(target, *location);
    }
    if (status >= 1000) reader_.Body().Free();  // a failed request hands out nothing half-read
    if (body) {
        body->TakeOver(reader_.Body());
        // UTF-8 text is converted by way of wide characters (65001 is the UTF-8 code page), so
        // callers get narrow text. Other types and charsets are handed over byte for byte.
        if (contentType.Equals("text") && charset.Equals("utf-8")) {
            String wide, narrow;
            body->ToWide(wide, 65001);
            wide.ToNarrow(narrow);
            body->TakeOver(narrow);
        }
    }
    if ((options & kHttpReportFinalUrl) && status == 200 && finalUrl) *finalUrl = FullUrl(target);
    return status;
}

void HttpClient::ReadContentType() {
    contentType.Clear();
    contentSubtype.Clear();
    charset.Clear();
    const String* header = reader_.Header("content-type");
    if (!header) return;
    String rest(*header);
    // Takes the header apart at the semicolons: the first piece is the type, later ones are
    // parameters, of which only charset is kept. Text/HTML; Charset="UTF-8" gives "text", "html"
    // and "utf-8". If charset appears twice, the last one wins.
    for (int piece = 0; !rest.IsEmpty(); ++piece) {
        String part, after;
        if (!rest.SplitAtFirst(";", &part, &after)) {
            part = rest;
            after.Clear();
        }
        rest = after;
        part.Trim();
        if (piece == 0) {
            if (!part.SplitAtFirst("/", &contentType, &contentSubtype)) contentType = part;
            contentType.Trim();
            contentSubtype.Trim();
            contentType.ToLowerAscii();
            contentSubtype.ToLowerAscii();
            continue;
        }
        String name, value;
        if (!part.SplitAtFirst("=", &name, &value)) continue;
        name.Trim();
        if (!name.EqualsI("charset")) continue;
        value.Trim();
        value.RemoveEnclosing('"', '"');
        value.ToLowerAscii();
        charset = value;
    }
}

const String* HttpClient::Header(const char* name) const {
    // The reader stores header names in lower case, so the name is lowered here and callers may
    // write it in any case.
    String lower(name);
    lower.ToLowerAscii();
    return reader_.Header(lower.CStr());
}

int32_t HttpClient::HeaderInt(const char* name) const {
    const String* value = Header(name);
    if (!value || value->At(0) < '0' || value->At(0) > '9') return INT32_MIN;
    int64_t n = 0;
    // Stops at the first character that is not a digit, so "120 s" gives 120. It also stops once n
    // passes INT32_MAX, which keeps n far from overflowing; "9999999999" then comes back as
    // INT32_MAX.
    for (int i = 0; i < value->Len() && value->At(i) >= '0' && value->At(i) <= '9' && n <= INT32_MAX; ++i)
        n = n * 10 + (value->At(i) - '0');
    return n > INT32_MAX ? INT32_MAX : int32_t(n);
}

String HttpResultText(int code, int socketError) {
    static const struct {
        int code;
        const char* text;
    } kTexts[] = {
        {kHttpReceiveFailed, "receiving failed"},
        {kHttpNoStatusCode, "the status line has no status code"},
        {kHttpEmptyUrl, "empty or invalid URL"},
        {kHttpNotConnected, "the connection failed"},
        {kHttpCancelled, "cancelled"},
        {kHttpInactive, "no data within the time limit"},
        {kHttpUnresolved, "the host name could not be resolved"},
        {kHttpNoSocket, "the socket could not be created"},
        {kHttpSendFailed, "sending the request failed"},
        {kHttpResetInBody, "the connection was reset before the body was complete"},
        {kHttpMalformed, "the response is malformed or too large"},
        {kHttpSecureRefused, "https: needs the system's Internet functions"},
    };
    String text;
    for (const auto& t : kTexts)
        if (t.code == code) text = t.text;
    // A code missing from the table is taken for a server's status, such as "HTTP status 404".
    if (text.IsEmpty()) text.Format("HTTP status %d", code);
    if (socketError) {
        const char* socketText = SocketErrorText(socketError);
        text.AppendFormat(" (%d: %s)", socketError, socketText ? socketText : ErrorTextA(DWORD(socketError)).CStr());
    }
    return text;
}

int OneShotRequest(const String& url, const Vector<FormField>* fields, int timeLimitMs, HttpProgress progress,
                   void* user) {
    HttpClient client;
    client.progress = progress;
    client.progressUser = user;
    client.timeLimitMs = timeLimitMs;
    // The waits are only ever lowered: a limit of 5000 cuts both to 5000, while 90000 leaves them
    // at 60000 and 30000.
    if (client.inactivityLimitMs > timeLimitMs) client.inactivityLimitMs = timeLimitMs;
    if (client.connectWaitMs > timeLimitMs) client.connectWaitMs = timeLimitMs;
    // Nobody reads this answer, so 1 MiB is plenty; a longer one ends the request with
    // kHttpMalformed.
    client.bodyLimit = 1 << 20;
    if (!fields || fields->Count() == 0) return client.Request(url, nullptr, String(), 0);
    return client.Request(url, nullptr, MultipartFormRequest(*fields), kHttpPost);
}
