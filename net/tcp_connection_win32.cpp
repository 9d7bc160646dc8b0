// Windows Sockets before windows.h, which would bring the old interface.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "net/tcp_connection.h"


#include "base/fr_thread.h"

namespace {

// How long a failed name is refused without a new lookup.
constexpr int kNegativeCacheMs = 60000;
constexpr int kNegativeCacheSize = 32;

CriticalSection& ResolverLock() {
    static CriticalSection lock;
    return lock;
}

struct FailedLookup {
    String name;
    DWORD when = 0;
};

// Names whose lookup found no address record, oldest first.
Vector<FailedLookup>& FailedLookups() {
    static Vector<FailedLookup> list;
    return list;
}

// Drops expired entries first. New ones are added at the end, so the loop can stop at the first
// that is still fresh.
bool RecentlyFailed(const String& name) {
    ScopedLock hold(ResolverLock());
    Vector<FailedLookup>& list = FailedLookups();
    DWORD now = GetTickCount();
    while (list.Count() > 0 && now - list[0].when >= DWORD(kNegativeCacheMs)) list.RemoveAt(0);
    for (int i = 0; i < list.Count(); ++i)
        if (list[i].name.EqualsI(name.CStr())) return true;
    return false;
}

void RememberFailure(const String& name) {
    ScopedLock hold(ResolverLock());
    Vector<FailedLookup>& list = FailedLookups();
    // A full list gives up its oldest entry, which keeps it at 32 names.
    if (list.Count() >= kNegativeCacheSize) list.RemoveAt(0);
    FailedLookup& entry = list.AddNew();
    entry.name = name;
    entry.when = GetTickCount();
}

LocalHost& Local() {
    static LocalHost local;
    return local;
}

// Runs inside StartWinsock after WSAStartup succeeded, which these calls need. A step that fails
// leaves the later fields at their defaults, so name can be set while address is 0.
void RememberLocalHost() {
    char name[100] = {};
    // Passing 99 keeps the last byte of the buffer zero as terminator.
    if (gethostname(name, sizeof name - 1) != 0) return;
    LocalHost& local = Local();
    local.name = name;
    hostent* entry = gethostbyname(name);
    if (!entry) return;
    local.fullName = entry->h_name;
    local.fullName.ReplaceChar(' ', '.');
    if (entry->h_addrtype == AF_INET && entry->h_addr_list[0]) memcpy(&local.address, entry->h_addr_list[0], 4);
}

void SetBlocking(SOCKET s, bool blocking) {
    u_long nonBlocking = blocking ? 0 : 1;
    ioctlsocket(s, FIONBIO, &nonBlocking);
}

// Waits until s can be read (or written); the select result.
int WaitFor(SOCKET s, bool write, int waitMs) {
    // Windows reports a failed non-blocking connect in the error set, not the write set; without
    // it a refused connection would wait out the whole time.
    fd_set set, errors;
    FD_ZERO(&set);
    FD_SET(s, &set);
    FD_ZERO(&errors);
    FD_SET(s, &errors);
    // 1500 ms becomes 1 second and 500000 microseconds.
    timeval tv = {waitMs / 1000, (waitMs % 1000) * 1000};
    return select(0, write ? nullptr : &set, write ? &set : nullptr, &errors, &tv);
}

}  // namespace

bool StartWinsock() {
    static CriticalSection lock;
    // State 2 is kept as well, so a failed start is not tried again.
    static int state = 0;  // 0 not tried, 1 started, 2 unavailable
    ScopedLock hold(lock);
    if (state == 0) {
        WSADATA data;
        state = WSAStartup(MAKEWORD(2, 2), &data) == 0 ? 1 : 2;
        // Started for the life of the process: WSACleanup from an exit
        // handler would run while DLLs are being detached.
        if (state == 1) RememberLocalHost();
    }
    return state == 1;
}

// Does not start Windows Sockets itself; the fields are empty until StartWinsock has run.
const LocalHost& LocalHostInfo() { return Local(); }

int ResolveHostName(const String& host, uint32_t& address, int* error) {
    int ignored;
    // Lets the code below write *error without testing for null each time.
    if (!error) error = &ignored;
    *error = 0;
    if (host.EqualsI("localhost")) {
        address = htonl(INADDR_LOOPBACK);
        return 0;
    }
    // INADDR_NONE means that host is not a dotted address and has to be looked up.
    unsigned long dotted = inet_addr(host.CStr());
    if (dotted != INADDR_NONE) {
        address = uint32_t(dotted);
        return 0;
    }
    if (RecentlyFailed(host)) {
        *error = WSANO_DATA;
        return 4;
    }
    if (!StartWinsock()) {
        *error = WSANOTINITIALISED;
        return 4;
    }
    hostent* entry = gethostbyname(host.CStr());
    if (!entry || entry->h_addrtype != AF_INET || !entry->h_addr_list[0]) {
        *error = WSAGetLastError();
        // An entry without an IPv4 address may leave no error code, so it is reported as 11004.
        if (*error == 0) *error = WSANO_DATA;
        // Only this error is remembered; after others, such as a temporary server failure, the
        // next call asks again.
        if (*error == WSANO_DATA) RememberFailure(host);
        return 4;
    }
    // The entry belongs to Windows Sockets and is reused by later lookups, so the address is
    // copied out.
    memcpy(&address, entry->h_addr_list[0], 4);
    return 0;
}

// Closes an earlier connection first; every failure leaves the object closed, with the reason in
// error_.
bool TcpConnection::Connect(uint32_t address, int port, uint32_t localAddress, int timeoutMs) {
    Close();
    error_ = 0;
    if (!StartWinsock()) {
        error_ = WSANOTINITIALISED;
        return false;
    }
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        error_ = WSAGetLastError();
        return false;
    }
    // Stored at once so that Close() can release the socket on the failure paths below.
    socket_ = uintptr_t(s);
    if (localAddress) {
        // The port stays 0, which lets the system choose one.
        sockaddr_in local = {};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = localAddress;
        if (bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            error_ = WSAGetLastError();
            Close();
            return false;
        }
    }
    // Makes connect return at once, so that WaitFor can bound the wait. The socket stays
    // non-blocking, which SendAll relies on for its own time limit.
    SetBlocking(s, false);
    sockaddr_in peer = {};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(u_short(port));
    peer.sin_addr.s_addr = address;
    if (connect(s, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
        int e = WSAGetLastError();
        if (e != WSAEWOULDBLOCK) {
            error_ = e;
            Close();
            return false;
        }
        int ready = WaitFor(s, true, timeoutMs);
        int soError = 0;
        int size = sizeof soError;
        getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &size);
        // A positive select result may also mean failure, so SO_ERROR decides: a refused
        // connection gives ready 1 and soError 10061.
        if (ready <= 0 || soError != 0) {
            error_ = ready == 0 ? WSAETIMEDOUT : soError ? soError : WSAGetLastError();
            Close();
            return false;
        }
    }
    return true;
}

bool TcpConnection::SendAll(const char* data, int len, int timeoutMs) {
    SOCKET s = SOCKET(socket_);
    int piece = 65536;
    bool shrunk = false;
    // The limit runs from the last bytes accepted, not from the start, so a long transfer to a
    // slow peer goes on while it makes progress.
    DWORD lastProgress = GetTickCount();
    while (len > 0) {
        if (!IsOpen()) return false;
        int n = send(s, data, len < piece ? len : piece, 0);
        if (n > 0) {
            data += n;
            len -= n;
            lastProgress = GetTickCount();
            continue;
        }
        int e = WSAGetLastError();
        // A second WSAENOBUFS finds shrunk set and ends the send as an error.
        if (e == WSAENOBUFS && !shrunk) {
            // Out of buffer space: smaller pieces and a smaller send buffer, once.
            shrunk = true;
            piece = 4096;
            setsockopt(s, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&piece), sizeof piece);
            continue;
        }
        if (e != WSAEWOULDBLOCK) {
            error_ = e;
            Close();
            return false;
        }
        if (GetTickCount() - lastProgress >= DWORD(timeoutMs)) {
            error_ = WSAETIMEDOUT;
            Close();
            return false;
        }
        // A short wait, so the time limit is tested again soon.
        WaitFor(s, true, 10);
    }
    return true;
}

int TcpConnection::ReceiveSome(char* buffer, int capacity, int waitMs) {
    if (!IsOpen()) {
        error_ = WSAENOTCONN;
        return kFailed;
    }
    SOCKET s = SOCKET(socket_);
    // Only 0 means that nothing came. When select fails, recv is still called and supplies the
    // error code.
    int ready = WaitFor(s, false, waitMs);
    if (ready == 0) return kNothingYet;
    int n = recv(s, buffer, capacity, 0);
    if (n > 0) return n;
    // The peer finished sending; the socket stays open until Close() is called.
    if (n == 0) return kClosed;
    int e = WSAGetLastError();
    if (e == WSAEWOULDBLOCK || e == WSAETIMEDOUT) return kNothingYet;
    error_ = e;
    return kFailed;
}

// Can be called repeatedly. error_ is left alone, so LastError() still tells why a failed call
// closed the connection.
void TcpConnection::Close() {
    if (!IsOpen()) return;
    closesocket(SOCKET(socket_));
    socket_ = kNoSocket;
}
