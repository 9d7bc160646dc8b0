#pragma once

// Requests through the system's Internet functions, which bring the user's
// proxy, dial-up settings and TLS. Everything is looked up by name at run
// time: a system without them just reports failure.

#include <stdint.h>

#include "base/fr_core.h"

// Request options.
constexpr unsigned kInternetNoCookies = 0x1;
constexpr unsigned kInternetNoUi = 0x2;
constexpr unsigned kInternetSecure = 0x4;
constexpr unsigned kInternetReload = 0x8;
constexpr unsigned kInternetNoCacheWrite = 0x10;
constexpr unsigned kInternetSkipBody = 0x20;
constexpr unsigned kInternetDialIfOffline = 0x40;
constexpr unsigned kInternetFail404Page = 0x80;
constexpr unsigned kInternetNoConnectionCheck = 0x100;

enum InternetStart { kInternetFailed = 0, kInternetReady = 1, kInternetReadyWithDialUp = 2, kInternetStarted = 3 };

// Once per process: loads the DLLs and opens the Internet handle with agent
// (the application's name when null). A second call returns kInternetStarted
// and keeps the first handle.
int StartInternet(const char* agent = nullptr);

// True when url was opened and, unless kInternetSkipBody, its body read
// completely within timeLimitMs; the last error tells why not.
bool InternetRequest(const String& url, String* body, unsigned options, int timeLimitMs,
                     const String& extraHeaders = String());

// POSTs body with the header lines headers (each ending in CR LF) to url;
// true when the server answered with a 2xx status within timeLimitMs.
bool InternetPost(const String& url, const String& headers, const String& body, int timeLimitMs);
