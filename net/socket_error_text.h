#pragma once

// The texts of Windows Sockets errors, and of the two codes of our own
// (-2 the proxy failed, -3 listening on an unbound socket). Null for a code
// outside the table: the caller then asks the system.

const char* SocketErrorText(int code);
