// Runs one request of the runtime's network layer and prints its outcome as
// one JSON line, for the end-to-end tests that start a server beside it.
//
//   http_probe get URL [--head] [--post] [--no-temporary] [--no-permanent]
//                      [--final-url] [--inactivity MS] [--time-limit MS]
//                      [--field NAME=VALUE]...
//                      [--socks|--process-socks HOST:PORT[:USER:PASSWORD]]
//                      [--direct] [--cancel-at POSITION]
//   http_probe wininet URL OPTIONS [--start-twice]
//   http_probe wininet-post URL NAME=VALUE...
//   http_probe notify URL VERSION
#include <windows.h>
#include <shellapi.h>

#include <stdio.h>
#include <string.h>

#include "base/fr_core.h"
#include "net/http_client.h"
#include "net/internet_request.h"
#include "net/notification.h"
#include "net/socks_proxy.h"

namespace {

// Converts to UTF-8 (code page 65001), whatever the system's own code page is.
String Narrow(const wchar_t* w) {
    String wide(reinterpret_cast<const wchar16*>(w)), narrow;
    wide.ToNarrow(narrow, 65001);
    return narrow;
}

// Writes a leading comma, so another member must already have been printed in the object. Hex
// keeps quotes, zeros and line breaks in the body from breaking the JSON: the bytes "A\n" become
// 410a. The cast to unsigned char stops a byte such as 0xE9 from being sign-extended to ffffffe9.
void PrintHex(const char* key, const String& bytes) {
    printf(",\"%s\":\"", key);
    for (int i = 0; i < bytes.Len(); ++i) printf("%02x", (unsigned char)bytes.At(i));
    printf("\"");
}

// The status texts the callback saw, each once in a row; with a cancel
// position the callback cancels when the position reaches it.
struct ProgressLog {
    String texts;
    // A negative value means the request is never cancelled from the callback.
    int cancelAt = -1;
};

// Returning true cancels the request. A status is added only when the log doesn't already end with
// it, so the calls A, A, B, A leave "A|B|A".
bool RecordProgress(int position, int range, const char* status, void* user) {
    ProgressLog* log = static_cast<ProgressLog*>(user);
    if (!log->texts.EndsWith(status) || log->texts.IsEmpty()) {
        if (!log->texts.IsEmpty()) log->texts.Append("|");
        log->texts.Append(status);
    }
    // Positions count only on the 10000 scale; a report with another range can't cancel. With
    // --cancel-at 5000, position 4999 goes on and 5000 cancels.
    return range == 10000 && log->cancelAt >= 0 && position >= log->cancelAt;
}

// An option that is unknown, or that lacks its value at the end of the line, matches no branch and
// is ignored. The exit code is 0 even when the request fails; the outcome is in the printed line.
int RunGet(int argc, wchar_t** argv) {
    String url = Narrow(argv[2]);
    unsigned options = 0;
    HttpClient client;
    ProgressLog progress;
    client.progress = RecordProgress;
    client.progressUser = &progress;
    Vector<FormField> fields;
    for (int i = 3; i < argc; ++i) {
        const wchar_t* a = argv[i];
        if (!wcscmp(a, L"--head")) options |= kHttpHead;
        else if (!wcscmp(a, L"--post")) options |= kHttpPost;
        else if (!wcscmp(a, L"--no-temporary")) options |= kHttpNoTemporaryRedirects;
        else if (!wcscmp(a, L"--no-permanent")) options |= kHttpNoPermanentRedirects;
        else if (!wcscmp(a, L"--final-url")) options |= kHttpReportFinalUrl;
        else if (!wcscmp(a, L"--inactivity") && i + 1 < argc) client.inactivityLimitMs = _wtoi(argv[++i]);
        else if (!wcscmp(a, L"--time-limit") && i + 1 < argc) client.timeLimitMs = _wtoi(argv[++i]);
        else if (!wcscmp(a, L"--direct")) options |= kHttpDirect;
        else if (!wcscmp(a, L"--cancel-at") && i + 1 < argc) progress.cancelAt = _wtoi(argv[++i]);
        else if ((!wcscmp(a, L"--socks") || !wcscmp(a, L"--process-socks")) && i + 1 < argc) {
            // HOST:PORT[:USER:PASSWORD]
            bool shared = !wcscmp(a, L"--process-socks");
            // Each split takes the first colon only, so "h:1080:u:p:q" gives host h, port 1080,
            // user u and password "p:q".
            String given = Narrow(argv[++i]), rest, port, login;
            SocksProxy proxy;
            given.SplitAtFirst(":", &proxy.host, &rest);
            if (rest.SplitAtFirst(":", &port, &login)) login.SplitAtFirst(":", &proxy.user, &proxy.password);
            else port = rest;
            proxy.port = atoi(port.CStr());
            // --process-socks sets the proxy for the whole process, while --socks sets it on this
            // client alone.
            if (shared) SetProcessProxy(proxy);
            else client.proxy = proxy;
        }
        else if (!wcscmp(a, L"--field") && i + 1 < argc) {
            // Splitting at the first "=" lets a value contain more of them: "a=b=c" is the field a
            // with the value "b=c".
            String pair = Narrow(argv[++i]);
            FormField& f = fields.AddNew();
            pair.SplitAtFirst("=", &f.name, &f.value);
        }
    }
    String extra = fields.Count() ? MultipartFormRequest(fields) : String();
    String body, finalUrl;
    // Tick counts are unsigned milliseconds, so the difference below stays right even if the
    // counter wraps during the request.
    DWORD started = GetTickCount();
    int code = client.Request(url, &body, extra, options, &finalUrl);
    printf("{\"code\":%d,\"ms\":%lu,\"final\":\"%s\",\"socket_error\":%d,\"progress\":\"%s\"", code,
           GetTickCount() - started, finalUrl.CStr(), client.SocketError(), progress.texts.CStr());
    PrintHex("body", body);
    printf("}\n");
    return 0;
}

int RunWinInet(int argc, wchar_t** argv) {
    if (argc < 4) return 2;
    String url = Narrow(argv[2]);
    // OPTIONS is read as hexadecimal, with or without 0x: "10" means 16.
    unsigned options = wcstoul(argv[3], nullptr, 16);
    int first = StartInternet("http_probe");
    // The second start is made only with --start-twice; otherwise -1 is printed in its place.
    int second = argc > 4 && !wcscmp(argv[4], L"--start-twice") ? StartInternet("again") : -1;
    String body;
    // The body starts with known text, so the output shows whether the request replaced it, added
    // to it or left it alone.
    body.Append("untouched");
    bool ok = InternetRequest(url, &body, options, 10000);
    // Read before any printing, which could overwrite the thread's last error. The number matters
    // only when ok is false.
    DWORD error = GetLastError();
    printf("{\"start\":[%d,%d],\"ok\":%s,\"error\":%lu", first, second, ok ? "true" : "false", error);
    PrintHex("body", body);
    printf("}\n");
    return 0;
}

// A form post through the system's Internet functions, as an "https:"
// crash report goes.
int RunWinInetPost(int argc, wchar_t** argv) {
    Vector<FormField> fields;
    for (int i = 3; i < argc; ++i) {
        String pair = Narrow(argv[i]);
        FormField& f = fields.AddNew();
        pair.SplitAtFirst("=", &f.name, &f.value);
    }
    StartInternet("http_probe");
    // The same boundary must go into the content type and the body, or the server couldn't split
    // the form into its parts; hence it is computed once and passed to both.
    String boundary = FormBoundary(fields);
    bool ok = InternetPost(Narrow(argv[2]), MultipartContentType(boundary), MultipartFormBody(fields, boundary), 10000);
    printf("{\"ok\":%s,\"error\":%lu}\n", ok ? "true" : "false", GetLastError());
    return 0;
}

// Prints only the time taken by the start and the wait together. Whether the notification arrived
// has to be seen at the server.
int RunNotify(int argc, wchar_t** argv) {
    if (argc < 4) return 2;
    DWORD started = GetTickCount();
    StartNotificationRequest(Narrow(argv[2]), Narrow(argv[3]));
    WaitForNotificationRequest();
    printf("{\"ms\":%lu}\n", GetTickCount() - started);
    return 0;
}

}  // namespace

int wmain() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    // Unbuffered output reaches the reader at once and isn't lost if the process ends abnormally.
    setvbuf(stdout, nullptr, _IONBF, 0);
    // Three arguments guarantee that argv[2] exists for the mode functions; those that need
    // argv[3] check for it themselves.
    if (argc >= 3 && !wcscmp(argv[1], L"get")) return RunGet(argc, argv);
    if (argc >= 3 && !wcscmp(argv[1], L"wininet")) return RunWinInet(argc, argv);
    if (argc >= 3 && !wcscmp(argv[1], L"notify")) return RunNotify(argc, argv);
    if (argc >= 3 && !wcscmp(argv[1], L"wininet-post")) return RunWinInetPost(argc, argv);
    fprintf(stderr, "usage: http_probe get|wininet|notify URL ...\n");
    return 2;
}
