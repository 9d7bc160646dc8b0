"""The runtime's HTTP client and the system Internet requests against a
server this test starts on 127.0.0.1 (tests/support/http_server.py), well-
behaved and hostile, through the probe (tests/support/http_probe_win32.cpp)."""

import json
import unittest

from harness import ARCHS, Prefix, program
from http_server import HttpServer
from socks_server import SocksServer

# Result codes of the client.
INACTIVE, MALFORMED, SECURE_REFUSED, NOT_CONNECTED, CANCELLED = 1007, 1015, 1016, 1005, 1006


def probe(prefix, *args, timeout=90):
    _, output = prefix.wine(str(program("http_probe.exe")), *args, timeout=timeout)
    lines = [l for l in output.splitlines() if l.startswith("{")]
    if not lines:
        raise AssertionError(f"http_probe {' '.join(args)} printed nothing:\n{output}")
    result = json.loads(lines[-1])
    result["body"] = bytes.fromhex(result.get("body", ""))
    return result


class HttpClientRequests(unittest.TestCase):
    def test_requests_against_a_local_server(self):
        # (name, path, probe options, expected code, expected body or None,
        #  paths the server must have seen)
        cases = [
            ("content-length", "/length", [], 200, b"counted body", ["/length"]),
            ("chunked", "/chunked", [], 200, b"Wikipedia", ["/chunked"]),
            ("close-delimited", "/close", [], 200, b"until the end", ["/close"]),
            ("utf-8 text becomes ANSI", "/utf8", [], 200, "caf\u00e9".encode("cp1252"), ["/utf8"]),
            ("head", "/length", ["--head"], 200, b"", ["/length"]),
            ("301 keeps GET", "/r301", [], 200, b"GET 0", ["/r301", "/echo"]),
            ("302 keeps POST", "/r302", ["--post", "--field", "a=b"], 200, None, ["/r302", "/echo"]),
            ("303 turns POST into GET", "/r303", ["--post", "--field", "a=b"], 200, b"GET 0", ["/r303", "/echo"]),
            ("307 keeps POST", "/r307", ["--post", "--field", "a=b"], 200, None, ["/r307", "/echo"]),
            ("temporary redirects refused", "/r302", ["--no-temporary"], 302, b"", ["/r302"]),
            ("permanent redirects refused", "/r301", ["--no-permanent"], 301, b"", ["/r301"]),
            ("redirect loop stops after 10", "/loop", [], 302, b"", ["/loop"] * 11),
            ("redirect to https refused", "/to-https", [], SECURE_REFUSED, b"", ["/to-https"]),
            ("500 is tried once more", "/fail-once", [], 200, b"second try", ["/fail-once"] * 2),
            ("500 twice stands", "/fail", [], 500, b"down", ["/fail"] * 2),
            ("404 is a status", "/nothing", [], 404, None, ["/nothing"]),
            ("silent server", "/silent", ["--inactivity", "1500"], INACTIVE, b"", ["/silent"]),
            ("stalled counted body", "/stall", ["--inactivity", "1500"], INACTIVE, b"", ["/stall"]),
            ("slow drip", "/drip", ["--time-limit", "3000"], INACTIVE, b"", ["/drip"]),
            ("huge header", "/huge-header", [], MALFORMED, b"", ["/huge-header"]),
            ("bad chunk size", "/bad-chunk", [], MALFORMED, b"", ["/bad-chunk"]),
            ("huge chunk", "/huge-chunk", [], MALFORMED, b"", ["/huge-chunk"]),
            ("lying length", "/lying-length", [], MALFORMED, b"", ["/lying-length"]),
            ("endless body", "/endless", [], MALFORMED, b"", ["/endless"]),
        ]
        for arch in ARCHS:
            with Prefix(arch) as prefix, HttpServer() as server:
                for name, path, options, code, body, seen in cases:
                    with self.subTest(arch=arch, case=name):
                        before = len(server.requests)
                        r = probe(prefix, "get", server.url(path), *options)
                        self.assertEqual(r["code"], code, r)
                        if body is not None:
                            self.assertEqual(r["body"], body)
                        self.assertEqual([q.path for q in server.requests[before:]], seen)
                        if "POST" in name and "keeps" in name:
                            self.assertTrue(r["body"].startswith(b"POST "), r)
                        if name.startswith(("silent", "stalled", "slow")):
                            self.assertLess(r["ms"], 6000, "the time limits held")
                with self.subTest(arch=arch, case="https refused, nothing sent"):
                    before = len(server.requests)
                    r = probe(prefix, "get", f"https://127.0.0.1:{server.port}/length")
                    self.assertEqual(r["code"], SECURE_REFUSED)
                    self.assertEqual(len(server.requests), before)
                with self.subTest(arch=arch, case="final url"):
                    r = probe(prefix, "get", server.url("/r301"), "--final-url")
                    self.assertEqual(r["final"], server.url("/echo"))
                with self.subTest(arch=arch, case="progress texts, and a cancel"):
                    r = probe(prefix, "get", server.url("/length"))
                    self.assertEqual(r["progress"], "Connecting...|Querying...|Receiving status...|"
                                                    "Receiving headers...|Downloading...")
                    before = len(server.requests)
                    r = probe(prefix, "get", server.url("/length"), "--cancel-at", "500")
                    self.assertEqual((r["code"], r["progress"]), (CANCELLED, "Connecting...|Querying..."))
                    self.assertEqual(len(server.requests), before, "cancelled before sending")
                with self.subTest(arch=arch, case="connection refused"):
                    r = probe(prefix, "get", "http://127.0.0.1:1/")
                    self.assertEqual(r["code"], NOT_CONNECTED)

    def test_multipart_post_fields_arrive_byte_for_byte(self):
        for arch in ARCHS:
            with Prefix(arch) as prefix, HttpServer() as server:
                with self.subTest(arch=arch):
                    r = probe(prefix, "get", server.url("/form"), "--post", "--field", "from=crash@example.com",
                              "--field", "body=line one\r\nline two", "--field", "subject=S", "--field", "headers=")
                    self.assertEqual(r["code"], 200, r)
                    request = server.requests[-1]
                    self.assertEqual(request.method, "POST")
                    self.assertEqual(request.headers["user-agent"], "Ferrule 14.0")
                    self.assertEqual(server.forms[-1], [("from", b"crash@example.com"),
                                                        ("body", b"line one\r\nline two"),
                                                        ("subject", b"S"), ("headers", b"")])


class SocksProxyRequests(unittest.TestCase):
    def test_through_a_socks_proxy(self):
        for arch in ARCHS:
            with Prefix(arch) as prefix, HttpServer() as server, SocksServer() as open_proxy, \
                    SocksServer(user="kh", password="secret") as login_proxy:
                target = ("127.0.0.1", server.port)
                with self.subTest(arch=arch, case="no login"):
                    r = probe(prefix, "get", server.url("/length"), "--socks", f"127.0.0.1:{open_proxy.port}")
                    self.assertEqual((r["code"], r["body"]), (200, b"counted body"), r)
                    self.assertEqual(open_proxy.destinations, [target])
                with self.subTest(arch=arch, case="login"):
                    r = probe(prefix, "get", server.url("/length"), "--socks", f"127.0.0.1:{login_proxy.port}:kh:secret")
                    self.assertEqual(r["code"], 200, r)
                    self.assertEqual(login_proxy.destinations, [target])
                with self.subTest(arch=arch, case="wrong password"):
                    r = probe(prefix, "get", server.url("/length"), "--socks", f"127.0.0.1:{login_proxy.port}:kh:wrong")
                    self.assertEqual((r["code"], r["socket_error"]), (NOT_CONNECTED, -2), r)
                with self.subTest(arch=arch, case="process proxy, and direct past it"):
                    before = len(open_proxy.destinations)
                    r = probe(prefix, "get", server.url("/length"), "--process-socks", f"127.0.0.1:{open_proxy.port}")
                    self.assertEqual(r["code"], 200, r)
                    self.assertEqual(len(open_proxy.destinations), before + 1)
                    r = probe(prefix, "get", server.url("/length"), "--process-socks", f"127.0.0.1:{open_proxy.port}",
                              "--direct")
                    self.assertEqual(r["code"], 200, r)
                    self.assertEqual(len(open_proxy.destinations), before + 1)


class WinInetRequests(unittest.TestCase):
    def test_option_bits_and_second_start(self):
        for arch in ARCHS:
            with Prefix(arch) as prefix, HttpServer() as server:
                with self.subTest(arch=arch, case="body read"):
                    r = probe(prefix, "wininet", server.url("/length"), "0", "--start-twice")
                    self.assertTrue(r["ok"], r)
                    self.assertEqual(r["body"], b"counted body")
                    self.assertIn(r["start"][0], (1, 2))
                    self.assertEqual(r["start"][1], 3)
                with self.subTest(arch=arch, case="0x20 reads nothing"):
                    r = probe(prefix, "wininet", server.url("/length"), "20")
                    self.assertTrue(r["ok"], r)
                    self.assertEqual(r["body"], b"")
                    self.assertEqual(server.requests[-1].headers.get("accept"), "*/*")
                with self.subTest(arch=arch, case="0x80 404 title"):
                    r = probe(prefix, "wininet", server.url("/page404"), "80")
                    self.assertFalse(r["ok"], r)
                    self.assertEqual(r["body"], b"")
                with self.subTest(arch=arch, case="without 0x80 the page is a page"):
                    r = probe(prefix, "wininet", server.url("/page404"), "0")
                    self.assertTrue(r["ok"], r)
                with self.subTest(arch=arch, case="form post"):
                    r = probe(prefix, "wininet-post", server.url("/form"), "from=a@b", "body=x\r\ny")
                    self.assertTrue(r["ok"], r)
                    self.assertEqual(server.forms[-1], [("from", b"a@b"), ("body", b"x\r\ny")])
                with self.subTest(arch=arch, case="form post refused"):
                    r = probe(prefix, "wininet-post", server.url("/fail"), "from=a@b")
                    self.assertFalse(r["ok"], r)


class NotificationRequests(unittest.TestCase):
    def test_version_replaced_and_a_silent_server_bounded(self):
        for arch in ARCHS:
            with Prefix(arch) as prefix, HttpServer() as server:
                with self.subTest(arch=arch, case="answered"):
                    probe(prefix, "notify", server.url("/notify?v=%version%&again=%VERSION%"), "2.5.1")
                    self.assertIn("/notify?v=2.5.1&again=2.5.1", server.paths())
                with self.subTest(arch=arch, case="without the system's Internet functions"):
                    # The own client steps in for an "http:" address, and only for one.
                    saved = prefix.env["WINEDLLOVERRIDES"]
                    prefix.env["WINEDLLOVERRIDES"] = saved + ";wininet=d"
                    try:
                        before = len(server.requests)
                        probe(prefix, "notify", server.url("/notify?fallback=%version%"), "2.6")
                        probe(prefix, "notify", f"https://127.0.0.1:{server.port}/notify?secure=%version%", "2.6")
                    finally:
                        prefix.env["WINEDLLOVERRIDES"] = saved
                    fallback = server.requests[before:]
                    self.assertEqual([r.path for r in fallback], ["/notify?fallback=2.6"])
                    self.assertEqual(fallback[0].headers["user-agent"], "Ferrule 14.0")
                with self.subTest(arch=arch, case="never answered"):
                    r = probe(prefix, "notify", server.url("/silent?v=%version%"), "3.0")
                    self.assertIn("/silent?v=3.0", server.paths())
                    self.assertLess(r["ms"], 11500, r)


if __name__ == "__main__":
    unittest.main()
