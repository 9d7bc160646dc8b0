/*
 * Splits a URL into the parts a request needs and works out the next URL after a redirect.
 * ParseHttpUrl strips the scheme and the leading slashes, cuts the rest at the first '/', escapes
 * the path and checks port and host. RedirectUrl and FullUrl put a scheme back in front of the
 * stripped url it stored, so they need a target that was parsed first.
 */
#include "net/http_url.h"

namespace {

// Bytes that would change the request line or the headers if sent as they
// are (blanks, controls, non-ASCII) are escaped.
String EscapePath(const String& raw) {
    static const char kHex[] = "0123456789ABCDEF";
    String out;
    for (int i = 0; i < raw.Len(); ++i) {
        unsigned char c = (unsigned char)raw.At(i);
        // A '%' passes unchanged, so sequences already escaped are not escaped twice; a blank
        // becomes "%20".
        if (c <= 0x20 || c >= 0x7F) {
            out.AppendChar('%');
            out.AppendChar(kHex[c >> 4]);
            out.AppendChar(kHex[c & 15]);
        } else {
            out.AppendChar(char(c));
        }
    }
    return out;
}

bool IsHostChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_';
}

// Cuts ":port" off host; without a colon, port keeps the caller's default. On failure both stay as
// they were.
bool SplitPort(String& host, int& port) {
    int colon = host.FindLastChar(':');
    if (colon < 0) return true;
    String digits = host.Substr(colon + 1);
    // Five digits keep n below 100000, so it cannot overflow before the range check.
    if (digits.IsEmpty() || digits.Len() > 5) return false;
    int n = 0;
    for (int i = 0; i < digits.Len(); ++i) {
        char c = digits.At(i);
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    if (n < 1 || n > 65535) return false;
    port = n;
    host.KeepRange(0, colon);
    return true;
}

}  // namespace

int ParseHttpUrl(const String& url, HttpTarget& target) {
    // This clears target before url is read, so url must not be a string inside target.
    target = HttpTarget();
    String rest(url);
    rest.Trim();
    if (rest.RemovePrefixI("https:")) {
        target.secure = true;
        target.port = 443;
    } else {
        rest.RemovePrefixI("http:");
    }
    while (rest.At(0) == '/') rest.RemoveFirst(1);
    rest.TrimRight();
    if (rest.IsEmpty()) return kHttpEmptyUrl;
    target.url = rest;
    String host, path;
    if (rest.SplitAtFirst("/", &host, &path)) {
        target.path = "/";
        target.path.Append(EscapePath(path));
    } else {
        host = rest;
        target.path = "/";
    }
    if (!SplitPort(host, target.port) || host.IsEmpty()) return kHttpEmptyUrl;
    for (int i = 0; i < host.Len(); ++i)
        if (!IsHostChar(host.At(i))) return kHttpEmptyUrl;
    target.host = host;
    target.hostHeader = host;
    if (target.port != (target.secure ? 443 : 80)) target.hostHeader.AppendFormat(":%d", target.port);
    return 0;
}

String RedirectUrl(const HttpTarget& current, const String& location) {
    String scheme(current.secure ? "https://" : "http://");
    // From "a.com/dir/page", "next" leads to "a.com/dir/next"; from plain "a.com" to "a.com/next".
    if (location.FindChar('/') < 0) {
        String url(current.url);
        int slash = url.FindLastChar('/');
        url.KeepRange(0, slash < 0 ? url.Len() : slash);
        url.AppendChar('/');
        url.Append(location);
        scheme.Append(url);
        return scheme;
    }
    if (location.At(0) == '/' && location.At(1) != '/') {
        String authority(current.url);
        authority.KeepBeforeFirst('/');
        scheme.Append(authority);
        scheme.Append(location);
        return scheme;
    }
    if (location.StartsWith("//")) {  // another host, the same scheme
        // Drops the scheme's own "//", since location brings one.
        scheme.KeepRange(0, scheme.Len() - 2);
        scheme.Append(location);
        return scheme;
    }
    return location;
}

String FullUrl(const HttpTarget& target) {
    String full(target.secure ? "https://" : "http://");
    full.Append(target.url);
    return full;
}
