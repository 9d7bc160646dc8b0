/*
 * Speaks the client side of SOCKS 5 over a connection already open to the proxy, and holds the
 * process-wide proxy setting. SocksConnect runs the greeting, the login when a user is set, and
 * then the connect request; a failure closes the connection, as the exchange cannot be resumed
 * midway. Each step reads exactly its own answer, so after success the next byte received comes
 * from the destination.
 */
#include "net/socks_proxy.h"

#include <windows.h>

#include "base/fr_thread.h"

namespace {

constexpr int kMaxField = 255;

CriticalSection& ProxyLock() {
    static CriticalSection lock;
    return lock;
}

SocksProxy& SharedProxy() {
    static SocksProxy proxy;
    return proxy;
}

// Exactly n bytes, or false when the proxy closed, failed or took too long.
bool ReceiveExactly(TcpConnection& connection, char* buffer, int n, int timeoutMs) {
    DWORD started = GetTickCount();
    for (int got = 0; got < n;) {
        if (GetTickCount() - started >= DWORD(timeoutMs)) return false;
        // Waits in slices of 50 ms so that the time limit is tested in between; kNothingYet is
        // negative and just leads to another turn.
        int r = connection.ReceiveSome(buffer + got, n - got, 50);
        if (r == TcpConnection::kClosed || r == TcpConnection::kFailed) return false;
        if (r > 0) got += r;
    }
    return true;
}

// One length byte, then the text: "user" becomes 4 and its four letters. 255 is the most that byte
// can hold.
bool AppendField(String& message, const String& field) {
    if (field.Len() > kMaxField) return false;
    message.AppendChar(char(field.Len()));
    message.Append(field);
    return true;
}

bool Authenticate(TcpConnection& connection, const SocksProxy& proxy, int timeoutMs) {
    String request;
    // The version of the login exchange, which is numbered apart from SOCKS 5 itself.
    request.AppendChar(1);
    if (!AppendField(request, proxy.user) || !AppendField(request, proxy.password)) return false;
    char reply[2];
    return connection.SendAll(request.CStr(), request.Len(), timeoutMs) &&
           ReceiveExactly(connection, reply, 2, timeoutMs) && reply[1] == 0;
}

bool Greet(TcpConnection& connection, const SocksProxy& proxy, int timeoutMs) {
    bool withLogin = !proxy.user.IsEmpty();
    // Offers a single method, 2 for user and password or 0 for none, so any other choice in the
    // reply is a refusal.
    const char greeting[] = {5, 1, char(withLogin ? 2 : 0)};
    char reply[2];
    if (!connection.SendAll(greeting, sizeof greeting, timeoutMs) || !ReceiveExactly(connection, reply, 2, timeoutMs))
        return false;
    if (reply[0] != 5 || reply[1] != greeting[2]) return false;
    return !withLogin || Authenticate(connection, proxy, timeoutMs);
}

bool Request(TcpConnection& connection, const String& host, int port, int timeoutMs) {
    String request;
    request.AppendChar(5);
    request.AppendChar(1);  // connect
    request.AppendChar(0);
    request.AppendChar(3);  // by name
    if (host.IsEmpty() || !AppendField(request, host)) return false;
    // High byte first: 8080 goes out as 31 and 144.
    request.AppendChar(char(port >> 8));
    request.AppendChar(char(port & 0xFF));
    char reply[4];
    if (!connection.SendAll(request.CStr(), request.Len(), timeoutMs) || !ReceiveExactly(connection, reply, 4, timeoutMs))
        return false;
    if (reply[0] != 5 || reply[1] != 0) return false;
    // The bound address that follows: its length depends on its type.
    char rest[kMaxField + 2];
    // Type 1 is IPv4, 4 is IPv6, 3 a name with its own length byte. The address and two port bytes
    // are unused but must be read, or they would pass for the destination's data.
    int length = reply[3] == 1 ? 4 : reply[3] == 4 ? 16 : 0;
    if (reply[3] == 3) {
        char n;
        if (!ReceiveExactly(connection, &n, 1, timeoutMs)) return false;
        length = (unsigned char)n;
    } else if (length == 0) {
        return false;
    }
    return ReceiveExactly(connection, rest, length + 2, timeoutMs);
}

}  // namespace

void SetProcessProxy(const SocksProxy& proxy) {
    ScopedLock hold(ProxyLock());
    SharedProxy() = proxy;
}

SocksProxy ProcessProxy() {
    ScopedLock hold(ProxyLock());
    return SharedProxy();
}

bool SocksConnect(TcpConnection& connection, const SocksProxy& proxy, const String& host, int port, int timeoutMs) {
    if (Greet(connection, proxy, timeoutMs) && Request(connection, host, port, timeoutMs)) return true;
    connection.Close();
    return false;
}
