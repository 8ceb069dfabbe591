"""What both engine drivers check, given an engine that can load a document and evaluate."""
import os
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PANEL_PAGE = "https://pravela.test/panel/ponte"
VALUES = (("__PANEL_ORIGIN__", "https://pravela.test"),
          ("__BACKOFFICE_ORIGIN__", "https://backoffice.pravela.test"),
          ("__APP_VERSION__", "0.3.3"))


def read(name):
    with open(os.path.join(HERE, name), encoding="utf-8") as file:
        return file.read()


def stand_in():
    return read("stand_in_host.js")


def filled_bridge(script_dir):
    with open(os.path.join(script_dir, "bridge.js"), encoding="utf-8") as file:
        text = file.read()
    for token, value in VALUES:
        text = text.replace(token, value)
    return text


BLANK_PAGE = "<!doctype html><html><body><p>vazio</p></body></html>"

# Documents the script must leave exactly as the engine made them: (address, html, host?).
UNTOUCHED = [
    ("https://backoffice.pravela.test/clientes", BLANK_PAGE, True),
    ("https://elsewhere.test/", BLANK_PAGE, True),
    ("https://other.pravela.test/panel", BLANK_PAGE, True),
    ("http://pravela.test/panel", BLANK_PAGE, True),
    ("https://pravela.test:8443/panel", BLANK_PAGE, True),
    ("about:blank", None, True),
    (PANEL_PAGE, BLANK_PAGE, False),  # the panel itself, but no channel
]


class Checks:
    def __init__(self):
        self.failures = []

    def same(self, name, actual, expected):
        if actual != expected:
            self.failures.append(f"{name}: got {actual!r}, expected {expected!r}")


def check_activation(engine, checks):
    probe = read("probe.js")
    engine.load(PANEL_PAGE, BLANK_PAGE)
    active = engine.evaluate(probe)
    checks.same("panel page is bridged", {k: active[k] for k in (
        "desktop", "setAppBadge", "clearAppBadge", "notification", "push", "cancelled", "calls")},
        {"desktop": True, "setAppBadge": True, "clearAppBadge": True,
         "notification": "DesktopNotification", "push": False, "cancelled": True, "calls": 1})
    for address, html, with_host in UNTOUCHED:
        engine.load(address, html, with_host=with_host, with_bridge=False)
        plain = engine.evaluate(probe)
        engine.load(address, html, with_host=with_host, with_bridge=True)
        bridged = engine.evaluate(probe)
        checks.same(f"{address} (channel: {with_host}) is left untouched", bridged, plain)
        checks.same(f"{address} has no pravelaDesktop", bridged["desktop"], False)
        # The stand-in ran, so the bridge script ran too and chose to do nothing.
        checks.same(f"{address} ran the document-start scripts", bridged["calls"] is not None,
                    with_host)


def check_panel_page(engine, checks):
    engine.load(PANEL_PAGE, read("page.html"))
    for failure in engine.evaluate(read("cases.js")):
        checks.failures.append(failure)
    # Keyboard activation: a real Enter on a focused link is a main-button click.
    engine.evaluate("window.__standIn.calls.splice(0).length")
    engine.press_enter_on("foreign-kbd")
    deadline = time.monotonic() + 10
    calls = []
    while time.monotonic() < deadline and not calls:
        calls = engine.evaluate("window.__standIn.calls.slice()")
    checks.same("Enter on a focused link opens it outside", calls,
                [{"command": "open_outside", "args": {"url": "https://elsewhere.test/teclado"}}])
    checks.same("the page stays where it was", engine.evaluate("location.href"), PANEL_PAGE)


def run_all(engine):
    checks = Checks()
    check_activation(engine, checks)
    check_panel_page(engine, checks)
    for failure in checks.failures:
        print("FAILED", failure)
    print(f"{len(checks.failures)} failed checks")
    return 1 if checks.failures else 0
