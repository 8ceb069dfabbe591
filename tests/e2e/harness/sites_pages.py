"""The sample sites' pages and /_e2e/ paths, answered for every test host (see
sites_server.py for what each path does)."""

import http.server
import json
import os
import socket
import time
import urllib.parse

from harness import websocket


TEXT_TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".json": "application/json",
    ".txt": "text/plain; charset=utf-8",
    ".svg": "image/svg+xml",
}
BINARY_TYPES = {".png": "image/png", ".ico": "image/x-icon", ".pdf": "application/pdf"}


# How long a host under the "slow" fault keeps each page waiting.
SLOW_FAULT_SECONDS = 20


def body_bytes(size):
    return bytes((i * 31 + 7) % 251 for i in range(size))


FAULT_PAGE = """<!doctype html>
<html lang="pt-BR"><head><meta charset="utf-8"><script src="/_e2e/report.js"></script>
<title>Erro {status}</title></head>
<body><h1>Erro do servidor</h1><p>O painel de teste respondeu {status}.</p></body></html>
"""
SERVER_ERRORS = ("500", "502", "503", "504")


class SitesHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "PravelaSample/1"

    def log_message(self, fmt, *args):
        pass

    # -- request plumbing ------------------------------------------------------------------
    def do_GET(self):
        self._handle("GET")

    def do_HEAD(self):
        self._handle("HEAD")

    def do_POST(self):
        self._handle("POST")

    def _handle(self, method):
        config = self.server.config
        self.scheme = self.server.scheme
        self.host = (self.headers.get("Host") or "").rsplit(":", 1)[0].lower().strip("[]")
        url = urllib.parse.urlsplit(self.path)
        self.url_path = urllib.parse.unquote(url.path)
        self.query = dict(urllib.parse.parse_qsl(url.query, keep_blank_values=True))
        self.body = b""
        length = int(self.headers.get("Content-Length") or 0)
        if length:
            self.body = self.rfile.read(length)
        record = {"method": method, "scheme": self.scheme, "host": self.host,
                  "path": self.url_path, "query": url.query, "target": self.path,
                  "harness": self.url_path.startswith("/_e2e/")}
        for name in ("Referer", "Origin", "Sec-Fetch-Dest", "Sec-Fetch-Mode", "Sec-Fetch-Site",
                     "Sec-Fetch-User", "User-Agent", "Range", "Accept", "Cache-Control",
                     "Pragma"):
            if name in self.headers:
                record[name.lower()] = self.headers[name]
        if self.body and not record["harness"]:
            record["body"] = self.body.decode("utf-8", errors="replace")[:4096]
        config.state.add_request(record)

        site = config.sites.get(self.host)
        if site is None:
            return self._text(421, f"no sample site for host {self.host!r}\n")
        if self.url_path.startswith("/_e2e/"):
            return self._harness(method, self.url_path[len("/_e2e/"):])
        with config.state.cond:
            fault = config.state.faults.get(self.host)
            retry_after = config.state.retry_after.get(self.host)
        if fault == "drop":
            self.close_connection = True
            return None
        if fault in SERVER_ERRORS:
            headers = {"Content-Type": "text/html; charset=utf-8"}
            if retry_after is not None:
                headers["Retry-After"] = str(retry_after)
            page = FAULT_PAGE.replace("{status}", fault)
            return self._send(int(fault), headers, page.encode("utf-8"), method)
        if fault == "slow":
            time.sleep(SLOW_FAULT_SECONDS)
        if method == "POST":
            # Forms post back to their page: show it, with what was posted in the request log.
            return self._static(site, "GET")
        return self._static(site, method)

    # -- answers ---------------------------------------------------------------------------
    def _send(self, status, headers, body, method="GET"):
        self.send_response(status)
        headers = dict(headers)
        headers.setdefault("Cache-Control", "no-cache")
        headers["Content-Length"] = str(len(body))
        for name, value in headers.items():
            self.send_header(name, value)
        self.end_headers()
        if method != "HEAD":
            self.wfile.write(body)

    def _text(self, status, text, content_type="text/plain; charset=utf-8"):
        self._send(status, {"Content-Type": content_type}, text.encode("utf-8"))

    def _json(self, status, value):
        self._send(status, {"Content-Type": "application/json"}, json.dumps(value).encode())

    def _redirect(self, location, status=302):
        self._send(status, {"Location": location}, b"")

    # -- fixture files ---------------------------------------------------------------------
    def _static(self, site, method):
        config = self.server.config
        root = os.path.join(config.fixtures, site)
        path = self._resolve(root, self.url_path)
        if path is None:
            return self._text(404, "not found\n")
        self._file(path, method)

    def _resolve(self, root, url_path):
        parts = [p for p in url_path.split("/") if p not in ("", ".")]
        if ".." in parts or any(p.startswith(("_", ".")) for p in parts):
            return None
        base = os.path.join(root, *parts)
        if parts:
            candidates = [base, base + ".html", os.path.join(base, "index.html")]
        else:
            candidates = [os.path.join(root, "index.html")]
        for candidate in candidates:
            if os.path.isfile(candidate) and not candidate.endswith(".headers"):
                return candidate
        # The nearest _default.html above the path serves every address below it.
        for depth in range(len(parts), -1, -1):
            fallback = os.path.join(root, *parts[:depth], "_default.html")
            if os.path.isfile(fallback):
                return fallback
        return None

    def _file(self, path, method):
        config = self.server.config
        ext = os.path.splitext(path)[1]
        with open(path, "rb") as f:
            body = f.read()
        headers = {}
        if ext in TEXT_TYPES:
            headers["Content-Type"] = TEXT_TYPES[ext]
            text = body.decode("utf-8")
            for token, value in config.placeholders.items():
                text = text.replace(token, value)
            body = text.encode("utf-8")
        else:
            headers["Content-Type"] = BINARY_TYPES.get(ext, "application/octet-stream")
        sidecar = path + ".headers"
        if os.path.isfile(sidecar):
            with open(sidecar, encoding="utf-8") as f:
                for line in f:
                    if ":" in line and not line.startswith("#"):
                        name, value = line.split(":", 1)
                        headers[name.strip()] = value.strip()
        self._send(200, headers, body, method)

    # -- /_e2e/ ----------------------------------------------------------------------------
    def _harness(self, method, name):
        config = self.server.config
        if name == "report.js":
            return self._file(os.path.join(config.fixtures, "common", "report.js"), method)
        if name.startswith("static/"):
            path = self._resolve(os.path.join(config.fixtures, "common"), name[len("static"):])
            return self._file(path, method) if path else self._text(404, "not found\n")
        if name == "ws":
            return self._websocket()
        if name == "report" and method == "POST":
            return self._beacon()
        if name == "redirect":
            return self._redirect(self.query.get("to", "/"), int(self.query.get("status", 302)))
        if name == "slow":
            time.sleep(float(self.query.get("seconds", 2)))
            if "to" in self.query:
                return self._redirect(self.query["to"])
            return self._text(200, "<!doctype html><title>slow</title><p>slow page</p>\n",
                              "text/html; charset=utf-8")
        if name == "status":
            return self._send(int(self.query.get("code", 200)), {}, b"")
        if name == "echo":
            return self._json(200, {"method": method, "scheme": self.scheme, "host": self.host,
                                    "path": self.url_path, "query": self.query,
                                    "headers": dict(self.headers.items()),
                                    "body": self.body.decode("utf-8", errors="replace")})
        if name.startswith("download/"):
            return self._download(name[len("download/"):], method)
        return self._text(404, "unknown harness path\n")

    def _beacon(self):
        try:
            message = json.loads(self.body or b"{}")
        except ValueError:
            return self._text(400, "bad report\n")
        for report in message if isinstance(message, list) else [message]:
            self._record_report(report, via="post")
        self._send(204, {}, b"")

    def _record_report(self, report, via):
        if not isinstance(report, dict):
            return
        event = {k: report.get(k) for k in ("doc", "kind", "data", "href", "frame", "page_seq",
                                            "page_time")}
        event.update(host=self.host, scheme=self.scheme, via=via)
        self.server.config.state.add_event(event)

    def _websocket(self):
        key = self.headers.get("Sec-WebSocket-Key")
        doc = self.query.get("doc")
        if not key or not doc or "websocket" not in (self.headers.get("Upgrade") or "").lower():
            return self._text(400, "websocket expected\n")
        self.send_response(101)
        self.send_header("Upgrade", "websocket")
        self.send_header("Connection", "Upgrade")
        self.send_header("Sec-WebSocket-Accept", websocket.accept_key(key))
        self.end_headers()
        self.wfile.flush()
        self.close_connection = True
        state = self.server.config.state
        connection = websocket.Connection(self.rfile, self.wfile)
        opened = False
        try:
            while True:
                text = connection.receive()
                if text is None:
                    break
                try:
                    message = json.loads(text)
                except ValueError:
                    continue
                kind = message.get("type")
                if kind == "hello" and not opened:
                    info = {k: message.get(k) for k in ("href", "frame", "name")}
                    info.update(host=self.host, scheme=self.scheme)
                    state.open_doc(doc, info, connection)
                    opened = True
                elif kind == "report":
                    self._record_report(dict(message, doc=doc), via="ws")
                elif kind == "result":
                    state.add_result(message.get("id"), {k: message.get(k)
                                                         for k in ("ok", "value", "error")})
        finally:
            connection.closed = True
            if opened:
                state.close_doc(doc, connection)

    def _download(self, kind, method):
        name = self.query.get("name", "arquivo.bin")
        size = int(self.query.get("size", 4096))
        body = body_bytes(size)
        headers = {"Content-Type": self.query.get("type", "application/octet-stream")}
        disposition = self.query.get("disposition", "attachment")
        if disposition != "none":
            headers["Content-Disposition"] = f'{disposition}; filename="{name}"'
        state = self.server.config.state
        if kind == "file":
            self._send(200, headers, body, method)
            return state.add_event({"kind": "served", "data": {"name": name, "size": size,
                                                               "sent": size, "complete": True},
                                    "host": self.host, "scheme": self.scheme})
        if kind not in ("cut", "slow"):
            return self._text(404, "unknown download\n")
        sent_limit = int(self.query.get("sent", size // 4)) if kind == "cut" else size
        seconds = float(self.query.get("seconds", 3)) if kind == "slow" else 0
        self.send_response(200)
        for header, value in headers.items():
            self.send_header(header, value)
        self.send_header("Content-Length", str(size))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.close_connection = True
        sent = 0
        steps = 20 if kind == "slow" else 1
        chunk = max(1, sent_limit // steps)
        try:
            while sent < sent_limit:
                piece = body[sent:min(sent + chunk, sent_limit)]
                self.wfile.write(piece)
                self.wfile.flush()
                sent += len(piece)
                if seconds:
                    time.sleep(seconds / steps)
        except OSError:
            pass
        finally:
            if kind == "cut":
                try:
                    self.connection.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
            state.add_event({"kind": "served", "data": {"name": name, "size": size,
                                                        "sent": sent, "complete": sent == size},
                             "host": self.host, "scheme": self.scheme})
