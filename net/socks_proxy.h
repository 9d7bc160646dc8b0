#pragma once

// A SOCKS 5 proxy for the HTTP client: per client, or one for the whole
// process. The destination goes to the proxy by name, so the proxy resolves
// it (and the name never goes to the local resolver).

#include "base/fr_core.h"
#include "net/tcp_connection.h"

// The socket error a failing proxy leaves ("the proxy server failed").
constexpr int kProxyFailed = -2;

struct SocksProxy {
    String host;
    int port = 1080;
    String user, password;  // at most 255 bytes each; no user: no authentication
    bool IsSet() const { return !host.IsEmpty(); }
};

// The process-wide proxy, used by every client that has none of its own
// and is not asked to connect directly.
void SetProcessProxy(const SocksProxy& proxy);
SocksProxy ProcessProxy();

// Over connection, already connected to the proxy: asks it for host:port.
// False when the proxy refused or broke the exchange; the connection is
// then closed.
bool SocksConnect(TcpConnection& connection, const SocksProxy& proxy, const String& host, int port, int timeoutMs);
