"""A small HTTP/1.1 server on 127.0.0.1 for the network tests, with well-
behaved routes and hostile ones. Every request is recorded (method, path,
headers, body) for the test to check.

    with HttpServer() as server:
        url = server.url("/length")
        ...
        server.requests  # [Request(method, path, headers, body), ...]

Hostile routes hold a connection at most HOLD_SECONDS, and the server
accepts at most MAX_CONNECTIONS connections, so a faulty client cannot keep
a test running.
"""

import collections
import threading
import time

from loopback_server import LoopbackServer

HOLD_SECONDS = 30
MAX_CONNECTIONS = 200

Request = collections.namedtuple("Request", "method path headers body")


def response(status, body=b"", headers=(), reason="OK"):
    head = f"HTTP/1.1 {status} {reason}\r\n".encode()
    for name, value in headers:
        head += f"{name}: {value}\r\n".encode()
    return head + b"\r\n" + body


def length_response(status, body, headers=()):
    return response(status, body, [("Content-Length", len(body))] + list(headers))


def parse_multipart(content_type, body):
    """The (name, value) fields of a multipart/form-data body, in order,
    byte for byte."""
    boundary = content_type.split("boundary=", 1)[1].strip().encode()
    fields = []
    parts = body.split(b"--" + boundary)
    if parts[0] != b"" or not parts[-1].startswith(b"--"):
        raise ValueError("bad multipart framing")
    for part in parts[1:-1]:
        if not part.startswith(b"\r\n") or not part.endswith(b"\r\n"):
            raise ValueError("bad part framing")
        head, value = part[2:-2].split(b"\r\n\r\n", 1)
        name = head.split(b'name="', 1)[1].split(b'"', 1)[0]
        fields.append((name.decode(), value))
    return fields


class HttpServer(LoopbackServer):
    max_connections = MAX_CONNECTIONS

    def __init__(self):
        self.requests = []
        self.forms = []
        self._lock = threading.Lock()
        self._counts = collections.Counter()
        super().__init__()

    def url(self, path):
        return f"http://127.0.0.1:{self.port}{path}"

    def paths(self):
        with self._lock:
            return [r.path for r in self.requests]

    # serving

    def _read_request(self, conn):
        conn.settimeout(10)
        data = b""
        while b"\r\n\r\n" not in data:
            chunk = conn.recv(65536)
            if not chunk:
                return None
            data += chunk
        head, body = data.split(b"\r\n\r\n", 1)
        lines = head.decode("latin-1").split("\r\n")
        method, path, _ = lines[0].split(" ", 2)
        headers = {}
        for line in lines[1:]:
            name, _, value = line.partition(":")
            headers[name.strip().lower()] = value.strip()
        length = int(headers.get("content-length", "0"))
        while len(body) < length:
            chunk = conn.recv(65536)
            if not chunk:
                break
            body += chunk
        return Request(method, path, headers, body[:length])

    def handle(self, conn):
        request = self._read_request(conn)
        if request is None:
            return
        with self._lock:
            self.requests.append(request)
            self._counts[request.path] += 1
            count = self._counts[request.path]
        route = request.path.split("?", 1)[0].strip("/").replace("-", "_")
        getattr(self, "route_" + route, self.route_missing)(conn, request, count)

    def _hold(self, conn, seconds=HOLD_SECONDS, drip=None):
        """Keeps the connection open (sending drip every second when given)
        until the client closes it, the time is up or the server stops."""
        end = time.monotonic() + seconds
        while time.monotonic() < end and not self._stop.is_set():
            if drip is not None:
                conn.sendall(drip)
            self._stop.wait(1 if drip is not None else 0.2)

    # well-behaved routes

    def route_missing(self, conn, request, count):
        conn.sendall(length_response(404, b"<html><title>Not here</title></html>"))

    def route_length(self, conn, request, count):
        conn.sendall(length_response(200, b"counted body", [("Content-Type", "text/plain")]))

    def route_chunked(self, conn, request, count):
        conn.sendall(response(200, b"4\r\nWiki\r\n5\r\npedia\r\n0\r\n\r\n", [("Transfer-Encoding", "chunked")]))

    def route_close(self, conn, request, count):
        conn.sendall(response(200, b"until the end"))

    def route_echo(self, conn, request, count):
        body = f"{request.method} {len(request.body)}".encode()
        conn.sendall(length_response(200, body))

    def route_utf8(self, conn, request, count):
        conn.sendall(length_response(200, "caf\u00e9".encode("utf-8"), [("Content-Type", 'text/plain; charset="UTF-8"')]))

    def _redirect(self, conn, status, location):
        conn.sendall(length_response(status, b"", [("Location", location)]))

    def route_r301(self, conn, request, count):
        self._redirect(conn, 301, "/echo")

    def route_r302(self, conn, request, count):
        self._redirect(conn, 302, "/echo")

    def route_r303(self, conn, request, count):
        self._redirect(conn, 303, "/echo")

    def route_r307(self, conn, request, count):
        self._redirect(conn, 307, "/echo")

    def route_loop(self, conn, request, count):
        self._redirect(conn, 302, "/loop")

    def route_to_https(self, conn, request, count):
        self._redirect(conn, 302, f"https://127.0.0.1:{self.port}/echo")

    def route_fail_once(self, conn, request, count):
        if count == 1:
            conn.sendall(length_response(500, b"restarting"))
        else:
            conn.sendall(length_response(200, b"second try"))

    def route_fail(self, conn, request, count):
        conn.sendall(length_response(500, b"down"))

    def route_page404(self, conn, request, count):
        conn.sendall(length_response(200, b"<html><head><TITLE>Error 404</TITLE></head></html>"))

    def route_form(self, conn, request, count):
        with self._lock:
            self.forms.append(parse_multipart(request.headers["content-type"], request.body))
        conn.sendall(length_response(200, b"thanks"))

    def route_notify(self, conn, request, count):
        conn.sendall(length_response(200, b"counted"))

    # hostile routes

    def route_silent(self, conn, request, count):
        self._hold(conn)

    def route_stall(self, conn, request, count):
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly part")
        self._hold(conn)

    def route_drip(self, conn, request, count):
        conn.sendall(b"HTTP/1.1 200 OK\r\n\r\n")
        self._hold(conn, drip=b"x")

    def route_endless(self, conn, request, count):
        conn.sendall(b"HTTP/1.1 200 OK\r\n\r\n")
        block = b"y" * 65536
        end = time.monotonic() + HOLD_SECONDS
        while time.monotonic() < end and not self._stop.is_set():
            conn.sendall(block)

    def route_huge_header(self, conn, request, count):
        conn.sendall(b"HTTP/1.1 200 OK\r\nX-Big: ")
        block = b"h" * 65536
        for _ in range(256):
            conn.sendall(block)

    def route_bad_chunk(self, conn, request, count):
        conn.sendall(response(200, b"zz\r\nhello\r\n0\r\n\r\n", [("Transfer-Encoding", "chunked")]))

    def route_huge_chunk(self, conn, request, count):
        conn.sendall(response(200, b"7FFFFFFF\r\nabc", [("Transfer-Encoding", "chunked")]))
        self._hold(conn, 5)

    def route_lying_length(self, conn, request, count):
        conn.sendall(response(200, b"", [("Content-Length", "99999999999999")]))
        self._hold(conn, 5)
