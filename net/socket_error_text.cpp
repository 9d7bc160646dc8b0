#include "net/socket_error_text.h"

namespace {

struct SocketErrorEntry {
    int code;
    const char* text;
};

const SocketErrorEntry kSocketErrors[] = {
    {8, "out of memory"},
    {997, "operation will finish later"},
    {10004, "operation was canceled"},
    {10013, "socket does not have correct permissions"},
    {10014, "invalid address passed to function"},
    {10022, "invalid function parameter"},
    {10024, "too many sockets are in use"},
    {10035, "operation would block thread"},
    {10036, "an operation is already in progress"},
    {10037, "an operation is already in progress"},
    {10038, "handle is not a socket"},
    {10039, "no destination address was specified"},
    {10040, "the datagram is too large"},
    {10041, "invalid protocol"},
    {10042, "invalid protocol option"},
    {10043, "protocol not supported"},
    {10044, "invalid socket type"},
    {10045, "operation not supported"},
    {10046, "protocol family not supported"},
    {10047, "address family not supported"},
    {10048, "address is already bound"},
    {10049, "bind address is invalid"},
    {10050, "the network is down"},
    {10051, "no route to remote host"},
    {10065, "no route to remote host"},
    {10052, "the remote host was reset"},
    {10053, "the connection was aborted by software (usually a firewall)"},
    {10054, "connection closed by remote host"},
    {10055, "out of buffer space"},
    {10056, "socket is already connected"},
    {10057, "socket is not connected"},
    {10058, "the socket was shut down"},
    {10059, "too many references to kernal object: cannot splice"},
    {10060, "timeout error waiting for response"},
    {10061, "connection actively refused"},
    {10064, "the remote host is down"},
    {10067, "too many processes are using wsock32.dll"},
    {10091, "network system unavailable, possible missing DLL"},
    {10092, "winsock.dll or wsock32.dll is wrong version"},
    {10093, "wsock32.dll was not initialized"},
    {10094, "the remote host is disconnecting"},
    {11001, "no such host is known"},
    {11002, "the authoritative name server did not respond"},
    {11003, "an unspecified severe DNS error has occurred"},
    {11004, "host found, but no DNS record of the specified type exists"},
    {-3, "cannot listen on unbound socket"},
    {-2, "the proxy server failed"},
};

}  // namespace

const char* SocketErrorText(int code) {
    for (const SocketErrorEntry& e : kSocketErrors)
        if (e.code == code) return e.text;
    return nullptr;
}
