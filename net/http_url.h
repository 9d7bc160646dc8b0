#pragma once

// The parts of a request URL and the following of a "location" answer.
// Portable (host-tested).

#include "base/fr_core.h"

constexpr int kHttpEmptyUrl = 1004;

struct HttpTarget {
    String url;          // the URL as the client keeps it: scheme and leading '/' removed
    String host;         // without the port
    String hostHeader;   // "host" or "host:port", for the "Host:" line
    String path;         // from '/', bytes outside printable ASCII %-escaped
    int port = 80;
    bool secure = false; // the URL began with "https:"
};

// Splits url; kHttpEmptyUrl for an empty URL or host, or a host or port that
// could not go into a request line; else 0.
int ParseHttpUrl(const String& url, HttpTarget& target);

// The URL to request after a "location" answer to current: a value starting
// with '/' goes after the host, another value with a '/' replaces the URL,
// one without replaces the last part of the current URL. The scheme of a
// replacing value is kept, so that an "https:" redirect is seen as one.
String RedirectUrl(const HttpTarget& current, const String& location);

// "http://" or "https://" and the URL as last requested.
String FullUrl(const HttpTarget& target);
