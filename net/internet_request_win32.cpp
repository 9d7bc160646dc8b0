/*
 * Fetches and posts through WinINet, whose functions are looked up at run time and kept in one
 * table for the process. StartInternet fills the table and opens the shared handle under a lock;
 * InternetRequest and InternetPost read the table without that lock, so they are to be called
 * after it has returned, and without a handle they fail. A request passes the connection check,
 * gets its timeouts, is opened and then read block by block up to a size and time limit. Once
 * handles are open, the last error is saved before they are closed and set again afterwards,
 * because closing may change it.
 */
#include "net/internet_request.h"

#include <windows.h>
#include <wininet.h>

#include "base/app_name.h"
#include "base/dll.h"
#include "base/fr_thread.h"

namespace {

constexpr const wchar_t* kWinInet = L"wininet.dll";
constexpr int kReadBlock = 8192;
// The other end is not trusted: a body beyond this is a failed request.
constexpr int kBodyLimit = 16 << 20;

typedef HINTERNET(WINAPI* OpenFn)(LPCSTR, DWORD, LPCSTR, LPCSTR, DWORD);
typedef HINTERNET(WINAPI* OpenUrlFn)(HINTERNET, LPCSTR, LPCSTR, DWORD, DWORD, DWORD_PTR);
typedef BOOL(WINAPI* ReadFn)(HINTERNET, LPVOID, DWORD, LPDWORD);
typedef BOOL(WINAPI* CloseFn)(HINTERNET);
typedef BOOL(WINAPI* SetOptionFn)(HINTERNET, DWORD, LPVOID, DWORD);
typedef BOOL(WINAPI* ConnectedStateFn)(LPDWORD, DWORD);
typedef DWORD(WINAPI* AttemptConnectFn)(DWORD);
typedef BOOL(WINAPI* CrackUrlFn)(LPCSTR, DWORD, DWORD, LPURL_COMPONENTSA);
typedef HINTERNET(WINAPI* ConnectFn)(HINTERNET, LPCSTR, INTERNET_PORT, LPCSTR, LPCSTR, DWORD, DWORD, DWORD_PTR);
typedef HINTERNET(WINAPI* OpenRequestFn)(HINTERNET, LPCSTR, LPCSTR, LPCSTR, LPCSTR, LPCSTR*, DWORD, DWORD_PTR);
typedef BOOL(WINAPI* SendRequestFn)(HINTERNET, LPCSTR, DWORD, LPVOID, DWORD);
typedef BOOL(WINAPI* QueryInfoFn)(HINTERNET, DWORD, LPVOID, LPDWORD, LPDWORD);

// Pointers stay null for functions the DLL lacks. StartInternet insists on open, read and close;
// the others are tested where they are used.
struct InternetApi {
    OpenFn open = nullptr;
    OpenUrlFn openUrl = nullptr;
    ReadFn read = nullptr;
    CloseFn close = nullptr;
    SetOptionFn setOption = nullptr;
    ConnectedStateFn connectedState = nullptr;
    AttemptConnectFn attemptConnect = nullptr;
    CrackUrlFn crackUrl = nullptr;
    ConnectFn connect = nullptr;
    OpenRequestFn openRequest = nullptr;
    SendRequestFn sendRequest = nullptr;
    QueryInfoFn queryInfo = nullptr;
    HINTERNET handle = nullptr;
    // Set only once the handle is open, so a failed start can be tried again.
    bool started = false;
};

InternetApi& Api() {
    static InternetApi api;
    return api;
}

CriticalSection& StartLock() {
    static CriticalSection lock;
    return lock;
}

// Translates only the options that WinINet has a flag for; skipping the body, the connection
// check, dialling and the 404 page are handled by InternetRequest and ConnectionAvailable.
DWORD RequestFlags(unsigned options) {
    DWORD flags = INTERNET_FLAG_RESYNCHRONIZE;
    if (options & kInternetNoCookies) flags |= INTERNET_FLAG_NO_COOKIES;
    if (options & kInternetNoUi) flags |= INTERNET_FLAG_NO_UI;
    if (options & kInternetSecure) flags |= INTERNET_FLAG_SECURE;
    if (options & kInternetReload) flags |= INTERNET_FLAG_RELOAD;
    if (options & kInternetNoCacheWrite) flags |= INTERNET_FLAG_NO_CACHE_WRITE;
    return flags;
}

bool ConnectionAvailable(const InternetApi& api, unsigned options) {
    if (options & kInternetNoConnectionCheck) return true;
    if (!api.connectedState) return true;  // nothing to ask: let the request find out
    DWORD state = 0;
    if (api.connectedState(&state, 0)) return true;
    // Dialling happens only when the caller asked for it; otherwise being offline fails the
    // request before anything is sent.
    return (options & kInternetDialIfOffline) && api.attemptConnect && api.attemptConnect(0) == ERROR_SUCCESS;
}

// "Accept: */*" and the caller's lines, ending in an empty line.
String RequestHeaders(const String& extra) {
    // The loop below adds one CR LF when extra is empty or ends in CR LF, and two when its last
    // line is unfinished.
    String headers("Accept: */*\r\n");
    headers.Append(extra);
    while (!headers.EndsWith("\r\n\r\n")) headers.Append("\r\n");
    return headers;
}

// Both callers pass the shared handle, and handles opened from it afterwards inherit the values,
// so this has to come before the request is opened.
void SetTimeouts(const InternetApi& api, HINTERNET handle, int timeLimitMs) {
    if (!api.setOption) return;
    static const DWORD kOptions[] = {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT,
                                     INTERNET_OPTION_RECEIVE_TIMEOUT};
    DWORD ms = DWORD(timeLimitMs);
    for (DWORD option : kOptions) api.setOption(handle, option, &ms, sizeof ms);
}

// A successful read of zero bytes marks the end of the body. started is the tick count from the
// beginning of the whole request, so opening it uses up part of the limit too. On failure body
// keeps what had arrived.
bool ReadBody(const InternetApi& api, HINTERNET request, String& body, DWORD started, int timeLimitMs) {
    char block[kReadBlock];
    for (;;) {
        DWORD got = 0;
        if (!api.read(request, block, sizeof block, &got)) return false;
        if (got == 0) return true;
        // Tested before appending and in 64 bits, so the sum cannot overflow; a body of exactly
        // 16777216 bytes still passes.
        if (body.Len() + int64_t(got) > kBodyLimit) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return false;
        }
        body.Append(block, int(got));
        // The unsigned difference stays right when the tick count wraps to 0. It is checked after
        // each block; a read that blocks is left to the timeouts of SetTimeouts.
        if (GetTickCount() - started >= DWORD(timeLimitMs)) {
            SetLastError(ERROR_INTERNET_TIMEOUT);
            return false;
        }
    }
}

}  // namespace

int StartInternet(const char* agent) {
    ScopedLock hold(StartLock());
    InternetApi& api = Api();
    if (api.started) return kInternetStarted;
    // None of its functions are looked up here: whether it loads only helps decide between the two
    // ready results.
    HMODULE ras = LoadSystemLibrary(L"rasapi32.dll");
    if (!LoadSystemLibrary(kWinInet)) return kInternetFailed;
    api.open = SystemFunction<OpenFn>(kWinInet, "InternetOpenA");
    api.openUrl = SystemFunction<OpenUrlFn>(kWinInet, "InternetOpenUrlA");
    api.read = SystemFunction<ReadFn>(kWinInet, "InternetReadFile");
    api.close = SystemFunction<CloseFn>(kWinInet, "InternetCloseHandle");
    api.setOption = SystemFunction<SetOptionFn>(kWinInet, "InternetSetOptionA");
    api.connectedState = SystemFunction<ConnectedStateFn>(kWinInet, "InternetGetConnectedState");
    api.attemptConnect = SystemFunction<AttemptConnectFn>(kWinInet, "InternetAttemptConnect");
    api.crackUrl = SystemFunction<CrackUrlFn>(kWinInet, "InternetCrackUrlA");
    api.connect = SystemFunction<ConnectFn>(kWinInet, "InternetConnectA");
    api.openRequest = SystemFunction<OpenRequestFn>(kWinInet, "HttpOpenRequestA");
    api.sendRequest = SystemFunction<SendRequestFn>(kWinInet, "HttpSendRequestA");
    api.queryInfo = SystemFunction<QueryInfoFn>(kWinInet, "HttpQueryInfoA");
    if (!api.open || !api.read || !api.close) return kInternetFailed;
    // PRECONFIG takes the proxy settings configured for the user.
    api.handle = api.open(agent ? agent : ApplicationName(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!api.handle) return kInternetFailed;
    api.started = true;
    // Never closed: at exit the system frees it, and closing it from the
    // runtime's exit handlers would call into the DLL while the process is
    // tearing its DLLs down (a notification may still be in flight).
    return ras && api.connectedState && api.attemptConnect ? kInternetReadyWithDialUp : kInternetReady;
}

bool InternetRequest(const String& url, String* body, unsigned options, int timeLimitMs, const String& extraHeaders) {
    // Taken before the connection check, so time spent dialling counts as well.
    DWORD started = GetTickCount();
    if (body) body->Clear();
    if (url.IsEmpty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const InternetApi& api = Api();
    if (!api.handle) {
        SetLastError(ERROR_CONNECTION_INVALID);  // 1229: never started
        return false;
    }
    if (!api.openUrl) {
        SetLastError(ERROR_DLL_NOT_FOUND);  // 1157
        return false;
    }
    if (!ConnectionAvailable(api, options)) return false;
    SetTimeouts(api, api.handle, timeLimitMs);
    String headers = RequestHeaders(extraHeaders);
    HINTERNET request = api.openUrl(api.handle, url.CStr(), headers.CStr(), DWORD(headers.Len()), RequestFlags(options), 0);
    if (!request) return false;
    String received;
    // Opening the URL has already sent the request, so skipping the body still reaches the server.
    bool ok = (options & kInternetSkipBody) || ReadBody(api, request, received, started, timeLimitMs);
    DWORD error = GetLastError();
    api.close(request);
    // Catches error pages by their title, whatever the status was. With kInternetSkipBody received
    // is empty and this cannot match.
    if (ok && (options & kInternetFail404Page) && received.Find("<title>Error 404</title>", 0, kFindIgnoreCase) >= 0) {
        received.Clear();
        error = ERROR_FILE_NOT_FOUND;
        ok = false;
    }
    // Done on failure too: after a broken read the caller gets the partial body, and only the
    // result tells that it is incomplete.
    if (body) body->TakeOver(received);
    SetLastError(error);
    return ok;
}

bool InternetPost(const String& url, const String& headers, const String& body, int timeLimitMs) {
    const InternetApi& api = Api();
    if (!api.handle || !api.crackUrl || !api.connect || !api.openRequest || !api.sendRequest || !api.queryInfo) {
        // Tells a missing function from an Internet handle that was never opened.
        SetLastError(api.handle ? ERROR_DLL_NOT_FOUND : ERROR_CONNECTION_INVALID);
        return false;
    }
    // crackUrl copies host and path into these buffers and fails when a part does not fit.
    char host[256] = {}, path[2048] = {};
    URL_COMPONENTSA parts = {};
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = host;
    parts.dwHostNameLength = sizeof host;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = sizeof path;
    if (!api.crackUrl(url.CStr(), 0, 0, &parts)) return false;
    SetTimeouts(api, api.handle, timeLimitMs);
    HINTERNET connection = api.connect(api.handle, host, parts.nPort, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    if (!connection) return false;
    DWORD flags = INTERNET_FLAG_NO_UI | INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_COOKIES;
    if (parts.nScheme == INTERNET_SCHEME_HTTPS) flags |= INTERNET_FLAG_SECURE;
    // A URL without a path is posted to "/".
    HINTERNET request = api.openRequest(connection, "POST", path[0] ? path : "/", nullptr, nullptr, nullptr, flags, 0);
    bool ok = false;
    // The parameter is not const, but the call only reads the body.
    if (request && api.sendRequest(request, headers.CStr(), DWORD(headers.Len()), const_cast<char*>(body.CStr()),
                                   DWORD(body.Len()))) {
        DWORD status = 0, size = sizeof status;
        // The NUMBER flag makes the status arrive as a DWORD instead of text. 204 counts as
        // success, 404 does not.
        ok = api.queryInfo(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr) &&
             status >= 200 && status < 300;
    }
    DWORD error = GetLastError();
    // The request was opened from the connection, so it is closed first.
    if (request) api.close(request);
    api.close(connection);
    SetLastError(error);
    return ok;
}
