"""The tests' side of the sample sites: what pages reported, what was requested, and commands
for live documents (see sites_server.py for the server and the paths it answers)."""

import json
import time
import urllib.parse
import urllib.request

from harness.procs import wait_until


def body_bytes(size):
    """The body of every download endpoint of that size."""
    return bytes((i * 31 + 7) % 251 for i in range(size))


class PageError(AssertionError):
    """A command that the page ran and that failed there."""


class Sites:
    def __init__(self, control_port=8099):
        self.base = f"http://127.0.0.1:{control_port}"

    # -- raw queries -----------------------------------------------------------------------
    def _get(self, path, **query):
        url = self.base + path + ("?" + urllib.parse.urlencode(query) if query else "")
        with urllib.request.urlopen(url, timeout=30) as response:
            return json.load(response)

    def _post(self, path, value, timeout):
        request = urllib.request.Request(self.base + path, data=json.dumps(value).encode(),
                                         headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=timeout + 5) as response:
            return json.load(response)

    def healthy(self):
        try:
            return self._get("/health").get("ok") is True
        except OSError:
            return False

    def set_fault(self, host, mode, retry_after=None):
        """`host`'s pages answer a server error ("500", "502", "503", "504", with `retry_after`
        as their Retry-After header when given) or not at all ("drop"), or the host presents a
        self-signed certificate ("badcert"), or answers late ("slow"); None serves them again."""
        self._post("/fault", {"host": host, "mode": mode, "retry_after": retry_after}, 5)

    def mark(self):
        """A point in time: pass it as `since` to see only what happened after it."""
        return self._get("/mark")["seq"]

    def events(self, since=0, kind=None, **match):
        """Reports of pages, oldest first; `match` compares fields such as host, frame, doc;
        `path` compares the path of the page's address."""
        found = []
        for event in self._get("/events", since=since):
            if kind is not None and event.get("kind") != kind:
                continue
            if _matches(event, match):
                found.append(event)
        return found

    def requests(self, since=0, harness=False, **match):
        """Requests to the sites, oldest first; those under /_e2e/ only when `harness`."""
        return [r for r in self._get("/requests", since=since)
                if (harness or not r["harness"]) and _matches(r, match, url_key=None)]

    def docs(self, live=None, **match):
        """Documents that loaded the reporter: {doc, href, host, frame, name, live, ...}."""
        return [d for d in self._get("/docs")
                if (live is None or d["live"] == live) and _matches(d, match)]

    # -- waiting ---------------------------------------------------------------------------
    def wait_event(self, kind, since=0, timeout=20, **match):
        return wait_until(lambda: self.events(since, kind, **match), timeout,
                          what=f"page report {kind} {match}")[0]

    def wait_doc(self, timeout=20, **match):
        """The newest live document matching `match` (e.g. path='/panel', frame='top')."""
        found = wait_until(lambda: self.docs(live=True, **match), timeout,
                           what=f"a live document {match}")
        return Doc(self, max(found, key=lambda d: d["opened"]))

    def doc(self, doc_id):
        return Doc(self, next(d for d in self.docs() if d["doc"] == doc_id))

    # -- commands --------------------------------------------------------------------------
    def command(self, doc_id, action, timeout=10, **args):
        result = self._post("/command", {"doc": doc_id, "action": action, "args": args,
                                         "timeout": timeout}, timeout)
        if not result.get("ok"):
            raise PageError(f"{action} in {doc_id}: {result.get('error')}")
        return result.get("value")


class Doc:
    """One document (a page or a frame) that is or was live in some web view."""

    def __init__(self, sites, record):
        self.sites = sites
        self.record = record
        self.id = record["doc"]

    @property
    def href(self):
        return self.record["href"]

    def live(self):
        return any(d["live"] for d in self.sites.docs() if d["doc"] == self.id)

    def eval(self, code, timeout=10):
        """The JSON value of a global script `code` run in the page (a promise is awaited)."""
        return self.sites.command(self.id, "eval", timeout, code=code)

    def click(self, selector):
        return self.sites.command(self.id, "click", selector=selector)

    def rect(self, selector):
        return self.sites.command(self.id, "rect", selector=selector)

    def snapshot(self):
        return self.sites.command(self.id, "snapshot")

    def navigate(self, url):
        return self.sites.command(self.id, "navigate", url=url)

    def open(self, url, name="", features="", key=None):
        return self.sites.command(self.id, "open", url=url, name=name, features=features,
                                  key=key)

    def events(self, kind=None, since=0):
        return self.sites.events(since, kind, doc=self.id)

    def wait_event(self, kind, since=0, timeout=20, **match):
        return self.sites.wait_event(kind, since, timeout, doc=self.id, **match)


def _matches(record, match, url_key="href"):
    for key, wanted in match.items():
        if key == "path" and url_key:
            value = urllib.parse.urlsplit(record.get(url_key) or "").path
        else:
            value = record.get(key)
        if value != wanted:
            return False
    return True


def wait_ready(sites, timeout=10):
    deadline = time.monotonic() + timeout
    while not sites.healthy():
        if time.monotonic() > deadline:
            raise TimeoutError("the sample sites did not start")
        time.sleep(0.05)
