"""The sample sites: https on :443 and plain http on :80 for every test host, plus a control
port on 127.0.0.1 through which the tests read what pages reported and send them commands.

    python3 -m harness.sites_server --fixtures DIR --panel-host HOST --cert C --key K \
        [--control PORT]

Pages (tests/fixtures/<site>/) are served by path; a path with no file of its own is served by
the nearest `_default.html` above it, so any panel address (a deep link, say) lands on a real
page. A file `<name>.headers` beside a page adds its lines as response headers. `__PANEL_HOST__`
and the other placeholders of hosts.py are replaced in pages, scripts and style sheets.

Every host also answers under /_e2e/:
    report.js            the reporter every fixture page loads first (tests/fixtures/common/)
    static/<file>        the other files of tests/fixtures/common/
    ws?doc=ID            the page's WebSocket: reports in, commands out
    report               POST: reports from pages without a WebSocket (beacons on leaving)
    redirect?to=URL[&status=302]
    slow?seconds=S[&to=URL]      answers after S seconds (a page, or a redirect to URL)
    status?code=N        an empty page with that status
    echo                 the request as JSON
    download/file?name=N&size=B[&type=T][&disposition=attachment|inline|none]
    download/cut?name=N&size=B&sent=S   announces B bytes, sends S, then breaks the connection
    download/slow?name=N&size=B&seconds=S   sends B bytes spread over S seconds
Download bodies are `body_bytes(size)` (sites.py computes the same bytes).

Control port (JSON):
    POST /fault {host, mode[, retry_after]}
                                 the host's pages (not /_e2e/) fail: mode "500", "502", "503" or
                                 "504" answers that status with a page that loads the reporter
                                 (and a Retry-After header when given), "drop" closes the connection
                                 unanswered (a site that is down), "badcert" presents a
                                 self-signed certificate for the host, "slow" answers only
                                 after SLOW_FAULT_SECONDS (a host that holds a load back);
                                 mode null: served again
    GET  /health
    GET  /mark                   the sequence number of the last event or request
    GET  /events?since=SEQ       reports of pages: load, visibilitychange, results, ...
    GET  /requests?since=SEQ     every request to the sites (method, scheme, host, path, ...)
    GET  /docs                   documents that opened their WebSocket, live or gone
    POST /command {doc, action, args, timeout}   runs an action in a live document
"""

import argparse
import http.server
import json
import os
import ssl
import subprocess
import sys
import tempfile
import threading
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from harness import hosts as test_hosts  # noqa: E402
from harness.sites_pages import SERVER_ERRORS, SitesHandler  # noqa: E402
from harness.sites_state import State  # noqa: E402


class ControlHandler(http.server.BaseHTTPRequestHandler):
    def log_message(self, fmt, *args):
        pass

    def _json(self, status, value):
        body = json.dumps(value).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        state = self.server.config.state
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query))
        since = int(query.get("since", 0))
        if url.path == "/health":
            return self._json(200, {"ok": True})
        if url.path == "/mark":
            with state.cond:
                return self._json(200, {"seq": state.seq})
        if url.path == "/events":
            return self._json(200, state.since(state.events, since))
        if url.path == "/requests":
            return self._json(200, state.since(state.requests, since))
        if url.path == "/docs":
            with state.cond:
                return self._json(200, [dict(d) for d in state.docs.values()])
        self._json(404, {"error": "unknown"})

    def do_POST(self):
        state = self.server.config.state
        length = int(self.headers.get("Content-Length") or 0)
        try:
            request = json.loads(self.rfile.read(length) or b"{}")
        except ValueError:
            return self._json(400, {"error": "bad json"})
        if self.path == "/command":
            result = state.command(request.get("doc"), request.get("action"),
                                   request.get("args") or {}, float(request.get("timeout", 10)))
            return self._json(200, result)
        if self.path == "/fault":
            mode = request.get("mode")
            if mode not in SERVER_ERRORS + ("drop", "badcert", "slow", None):
                return self._json(400, {"error": f"unknown fault {mode!r}"})
            with state.cond:
                state.retry_after.pop(request.get("host"), None)
                if mode is None:
                    state.faults.pop(request.get("host"), None)
                else:
                    state.faults[request.get("host")] = mode
                    if request.get("retry_after") is not None:
                        state.retry_after[request.get("host")] = request["retry_after"]
            return self._json(200, {"ok": True})
        self._json(404, {"error": "unknown"})


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 64

    def __init__(self, address, handler, config, scheme, tls=None):
        super().__init__(address, handler)
        self.config = config
        self.scheme = scheme
        self.tls = tls

    def get_request(self):
        sock, address = super().get_request()
        if self.tls is not None:
            # The handshake happens in the request's thread (do_handshake_on_connect would
            # block the accept loop on a client that never speaks).
            sock = self.tls.wrap_socket(sock, server_side=True, do_handshake_on_connect=False)
        return sock, address

    def finish_request(self, request, client_address):
        if self.tls is not None:
            try:
                request.settimeout(10)
                request.do_handshake()
                request.settimeout(None)
            except (OSError, ssl.SSLError):
                return
        super().finish_request(request, client_address)


class Config:
    def __init__(self, fixtures, panel_host):
        self.fixtures = fixtures
        self.sites = test_hosts.site_map(panel_host)
        self.placeholders = test_hosts.placeholders(panel_host)
        self.state = State()


def self_signed_context():
    """A TLS context whose certificate no CA signed: what a site with a bad certificate shows."""
    folder = tempfile.mkdtemp(prefix="badcert-")
    key, crt = os.path.join(folder, "bad.key"), os.path.join(folder, "bad.crt")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                    "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out", crt,
                    "-days", "2", "-subj", "/CN=self-signed"], check=True, capture_output=True)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(crt, key)
    context.set_alpn_protocols(["http/1.1"])
    return context


def bad_certificate_chooser(config, bad):
    """Hands a host under the "badcert" fault the self-signed certificate."""
    def choose(sock, server_name, _context):
        with config.state.cond:
            fault = config.state.faults.get(server_name)
        if fault == "badcert":
            sock.context = bad
    return choose


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--fixtures", required=True)
    parser.add_argument("--panel-host", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--https-port", type=int, default=443)
    parser.add_argument("--http-port", type=int, default=80)
    parser.add_argument("--control", type=int, default=8099)
    args = parser.parse_args()

    config = Config(os.path.abspath(args.fixtures), args.panel_host)
    tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    tls.load_cert_chain(args.cert, args.key)
    tls.set_alpn_protocols(["http/1.1"])
    tls.sni_callback = bad_certificate_chooser(config, self_signed_context())
    servers = [
        Server(("0.0.0.0", args.https_port), SitesHandler, config, "https", tls),
        Server(("0.0.0.0", args.http_port), SitesHandler, config, "http"),
        Server(("127.0.0.1", args.control), ControlHandler, config, "control"),
    ]
    for server in servers:
        threading.Thread(target=server.serve_forever, daemon=True).start()
    print("ready", flush=True)
    threading.Event().wait()


if __name__ == "__main__":
    main()
