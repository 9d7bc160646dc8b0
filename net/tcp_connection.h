#pragma once

// One IPv4 TCP connection over Windows Sockets, with waits bounded by the
// caller, and the name resolver behind it.

#include <stdint.h>

#include "base/fr_core.h"

// WSAStartup for version 2.2, once per process, kept until the process ends;
// false when Windows Sockets is unavailable.
bool StartWinsock();

// This machine as Windows Sockets names it once started: the host name (99
// characters at most), its fully qualified name (blanks as '.') and its
// IPv4 address (network order; 0 when the name does not resolve).
struct LocalHost {
    String name, fullName;
    uint32_t address = 0;
};
const LocalHost& LocalHostInfo();

// Resolves host to an IPv4 address in network byte order: "localhost" is
// 127.0.0.1, a dotted address is taken as it is, anything else goes to the
// system lookup. A name that failed with 11004 fails again at once for 60
// seconds. Returns 0, or 4 with *error set to the socket error.
int ResolveHostName(const String& host, uint32_t& address, int* error);

class TcpConnection {
  public:
    enum Receive { kClosed = 0, kNothingYet = -1, kFailed = -2 };

    TcpConnection() = default;
    ~TcpConnection() { Close(); }
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    // Connects within timeoutMs, bound first to localAddress when it is not
    // 0; false with LastError() set (10060 when the time ran out).
    bool Connect(uint32_t address, int port, uint32_t localAddress, int timeoutMs);
    // Sends every byte, waiting at most timeoutMs for the peer to make room;
    // false with LastError() set.
    bool SendAll(const char* data, int len, int timeoutMs);
    // Bytes received (waiting at most waitMs), kClosed when the peer ended
    // the connection, kNothingYet, or kFailed with LastError() set.
    int ReceiveSome(char* buffer, int capacity, int waitMs);
    void Close();

    bool IsOpen() const { return socket_ != kNoSocket; }
    int LastError() const { return error_; }

  private:
    static constexpr uintptr_t kNoSocket = ~uintptr_t(0);
    uintptr_t socket_ = kNoSocket;
    int error_ = 0;
};
