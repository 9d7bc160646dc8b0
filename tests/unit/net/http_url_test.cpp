/*
 * Checks how a URL is split into host, port, path, secure flag and Host header value, which URLs
 * are refused, and how a redirect location is combined with the URL it came from. ParseHttpUrl
 * fills an HttpTarget and returns 0 on success, and RedirectUrl builds the next URL from such a
 * target.
 */
#include "net/http_url.h"

#include <gtest/gtest.h>

namespace {

TEST(HttpUrl, PartsOfARequestUrl) {
    // Without a scheme http is assumed, and blanks around the URL are dropped. The Host header
    // names a port only when it is not the scheme's default, so 8443 appears and 443 does not.
    struct Case {
        const char* url;
        const char* host;
        int port;
        const char* path;
        bool secure;
        const char* hostHeader;
    } cases[] = {
        {"https://host:8443/a/b", "host", 8443, "/a/b", true, "host:8443"},
        {"http://example.com/x?y=1", "example.com", 80, "/x?y=1", false, "example.com"},
        {"example", "example", 80, "/", false, "example"},
        {"  HTTP://127.0.0.1:8080  ", "127.0.0.1", 8080, "/", false, "127.0.0.1:8080"},
        {"https://secure.example/", "secure.example", 443, "/", true, "secure.example"},
        {"http://h/a b\x01\xE9", "h", 80, "/a%20b%01%E9", false, "h"},
    };
    for (const Case& c : cases) {
        HttpTarget t;
        ASSERT_EQ(ParseHttpUrl(String(c.url), t), 0) << c.url;
        EXPECT_STREQ(t.host.CStr(), c.host) << c.url;
        EXPECT_EQ(t.port, c.port) << c.url;
        EXPECT_STREQ(t.path.CStr(), c.path) << c.url;
        EXPECT_EQ(t.secure, c.secure) << c.url;
        EXPECT_STREQ(t.hostHeader.CStr(), c.hostHeader) << c.url;
    }
}

TEST(HttpUrl, UrlsThatCannotBeRequested) {
    // Every fault gives the same code, whether the host is missing or the port is 0, too large or
    // not a number.
    for (const char* url : {"", "http://", "   ", "http://:80/", "http://h:0/", "http://h:70000/", "http://h:x/",
                            "http://bad host/", "http://h\r\nX-Injected: 1/"}) {
        HttpTarget t;
        EXPECT_EQ(ParseHttpUrl(String(url), t), kHttpEmptyUrl) << url;
    }
}

TEST(HttpUrl, RedirectTargets) {
    // A plain name replaces the last path segment, so /a/b with c gives /a/c. A location starting
    // with // keeps only the scheme.
    struct Case {
        const char* from;
        const char* location;
        const char* to;
    } cases[] = {
        {"http://h:81/a/b", "/c", "http://h:81/c"},
        {"http://h/a/b", "http://other/x", "http://other/x"},
        {"http://h/a/b", "https://other/x", "https://other/x"},
        {"http://h/a/b", "c", "http://h/a/c"},
        {"http://h/a/b", "//other/y", "http://other/y"},
        {"http://h", "c", "http://h/c"},
    };
    for (const Case& c : cases) {
        HttpTarget t;
        ASSERT_EQ(ParseHttpUrl(String(c.from), t), 0);
        EXPECT_STREQ(RedirectUrl(t, String(c.location)).CStr(), c.to) << c.from << " + " << c.location;
    }
}

}  // namespace
