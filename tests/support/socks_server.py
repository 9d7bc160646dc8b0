"""A SOCKS 5 proxy on 127.0.0.1 for the HTTP client's tests: no
authentication, or user and password when given. It relays only to
127.0.0.1, and records every destination asked for.

    with SocksServer(user="u", password="p") as proxy:
        proxy.port, proxy.destinations
"""

import socket
import threading

from loopback_server import LoopbackServer

MAX_CONNECTIONS = 50
RELAY_SECONDS = 30


def _exactly(conn, n):
    data = b""
    while len(data) < n:
        chunk = conn.recv(n - len(data))
        if not chunk:
            raise OSError("closed")
        data += chunk
    return data


class SocksServer(LoopbackServer):
    max_connections = MAX_CONNECTIONS

    def __init__(self, user=None, password=None):
        self.user, self.password = user, password
        self.destinations = []
        super().__init__()

    def handle(self, conn):
        conn.settimeout(RELAY_SECONDS)
        version, count = _exactly(conn, 2)
        methods = _exactly(conn, count)
        wanted = 2 if self.user is not None else 0
        if version != 5 or wanted not in methods:
            conn.sendall(b"\x05\xff")
            return
        conn.sendall(bytes([5, wanted]))
        if wanted == 2:
            _exactly(conn, 1)
            user = _exactly(conn, _exactly(conn, 1)[0]).decode()
            password = _exactly(conn, _exactly(conn, 1)[0]).decode()
            ok = (user, password) == (self.user, self.password)
            conn.sendall(b"\x01" + (b"\x00" if ok else b"\x01"))
            if not ok:
                return
        _, command, _, kind = _exactly(conn, 4)
        if kind != 3 or command != 1:
            conn.sendall(b"\x05\x07\x00\x01" + b"\0" * 6)
            return
        host = _exactly(conn, _exactly(conn, 1)[0]).decode()
        port = int.from_bytes(_exactly(conn, 2), "big")
        self.destinations.append((host, port))
        if host not in ("127.0.0.1", "localhost"):
            conn.sendall(b"\x05\x02\x00\x01" + b"\0" * 6)  # not allowed: loopback only
            return
        upstream = socket.create_connection(("127.0.0.1", port), timeout=RELAY_SECONDS)
        conn.sendall(b"\x05\x00\x00\x01\x7f\x00\x00\x01" + port.to_bytes(2, "big"))
        self._relay(conn, upstream)

    def _relay(self, a, b):
        def pump(src, dst):
            try:
                while True:
                    data = src.recv(65536)
                    if not data:
                        break
                    dst.sendall(data)
            except OSError:
                pass
            finally:
                try:
                    dst.shutdown(socket.SHUT_WR)
                except OSError:
                    pass
        t = threading.Thread(target=pump, args=(b, a), daemon=True)
        t.start()
        pump(a, b)
        t.join(RELAY_SECONDS)
        b.close()
