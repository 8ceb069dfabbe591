"""The test world itself, without the program: if one of these fails, every scenario's verdict
would be worthless, so they run (and must pass) whether or not the program is built yet."""

import os
import socket
import ssl
import subprocess
import sys
import urllib.error
import urllib.request

import dbus

from harness import hosts
from harness.scenario import Scenario
from harness.sites import body_bytes
from harness.world import PYTHON

SELFTEST = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "selftest")


def fetch(url, timeout=10):
    with urllib.request.urlopen(url, timeout=timeout) as response:
        return response.status, dict(response.headers), response.read()


class Network(Scenario):
    def test_every_test_host_serves_https_trusted_through_the_run_ca(self):
        for host, site in hosts.site_map(self.world.panel_host).items():
            with self.subTest(host=host):
                self.assertEqual(socket.gethostbyname(host), "127.0.0.1")
                status, _headers, body = fetch(f"https://{host}/some/page")
                self.assertEqual(status, 200)
                self.assertIn(b"/_e2e/report.js", body)
        seen = {r["host"] for r in self.sites.requests(self.since, path="/some/page")}
        self.assertEqual(seen, set(hosts.site_map(self.world.panel_host)))

    def test_other_clients_trust_the_sites_and_nothing_else_is_reachable(self):
        curl = subprocess.run(["curl", "-sS", "-o", "/dev/null", "-w", "%{http_code}",
                               f"https://{self.world.panel_host}/panel"],
                              capture_output=True, text=True, timeout=20)
        self.assertEqual((curl.returncode, curl.stdout), (0, "200"), curl.stderr)
        # A certificate the run's CA did not sign is refused: trust is not switched off.
        context = ssl.create_default_context()
        with socket.create_connection(("127.0.0.1", 443), timeout=5) as raw:
            with self.assertRaises(ssl.SSLCertVerificationError):
                context.wrap_socket(raw, server_hostname="unknown.example")
        # Loopback is all there is.
        with self.assertRaises(OSError):
            socket.create_connection(("192.0.2.1", 443), timeout=3)
        with self.assertRaises(OSError):
            socket.gethostbyname("deb.debian.org")

    def test_fixture_paths_placeholders_and_headers(self):
        panel = self.world.panel_host
        _s, _h, body = fetch(f"https://{panel}/panel")
        self.assertIn(f"https://backoffice.{panel}/".encode(), body)
        self.assertNotIn(b"__BACKOFFICE_HOST__", body)
        # Any address below /panel lands on a panel page (deep links need real pages).
        _s, _h, deep = fetch(f"https://{panel}/panel/a/b?x=1")
        self.assertIn(b"deep links land here", deep)
        _s, headers, _b = fetch(f"https://{panel}/panel/strict-csp")
        self.assertEqual(headers["Content-Security-Policy"],
                         "default-src 'self'; script-src 'self'; style-src 'self'")
        # Plain http serves the same sites on port 80.
        status, _h, body = fetch(f"http://backoffice.{panel}/")
        self.assertEqual(status, 200)
        self.assertIn(b"Backoffice Pravela", body)
        with self.assertRaises(urllib.error.HTTPError) as refused:
            fetch(f"https://{panel}/../etc/passwd")
        self.assertEqual(refused.exception.code, 404)

    def test_download_endpoints(self):
        panel = self.world.panel_host
        _s, headers, body = fetch(f"https://{panel}/_e2e/download/file?name=a.csv&size=300")
        self.assertEqual(body, body_bytes(300))
        self.assertEqual(headers["Content-Disposition"], 'attachment; filename="a.csv"')
        # A body cut short: fewer bytes than announced, then the connection breaks.
        context = ssl.create_default_context()
        with socket.create_connection(("127.0.0.1", 443), timeout=10) as raw:
            with context.wrap_socket(raw, server_hostname=panel) as tls:
                tls.sendall(f"GET /_e2e/download/cut?name=c.bin&size=5000&sent=700 HTTP/1.1\r\n"
                            f"Host: {panel}\r\n\r\n".encode())
                received = b""
                while True:
                    try:
                        chunk = tls.recv(65536)
                    except (ssl.SSLError, OSError):
                        break
                    if not chunk:
                        break
                    received += chunk
        head, _sep, payload = received.partition(b"\r\n\r\n")
        self.assertIn(b"Content-Length: 5000", head)
        self.assertEqual(payload, body_bytes(700))
        served = self.sites.wait_event("served", self.since, timeout=5, host=panel)
        self.assertEqual(served["data"]["name"], "a.csv")
        cut = [e["data"] for e in self.sites.events(self.since, "served")
               if e["data"]["name"] == "c.bin"]
        self.assertEqual(cut, [{"name": "c.bin", "size": 5000, "sent": 700, "complete": False}])


class Services(Scenario):
    def notify(self, summary, timeout=5):
        proxy = self.desktop.bus.get_object("org.freedesktop.Notifications",
                                            "/org/freedesktop/Notifications")
        return proxy.Notify("check", dbus.UInt32(0), "", summary, "corpo", dbus.Array([], "s"),
                            dbus.Dictionary({}, "sv"), dbus.Int32(-1),
                            dbus_interface="org.freedesktop.Notifications", timeout=timeout)

    def test_notification_server_records_and_can_fail_or_stay_silent(self):
        self.assertGreater(int(self.notify("um")), 0)
        self.desktop.set_notify_mode("error")
        with self.assertRaises(dbus.DBusException) as failed:
            self.notify("dois")
        self.assertIn("refuses", str(failed.exception))
        self.desktop.set_notify_mode("silent")
        with self.assertRaises(dbus.DBusException) as silent:
            self.notify("três", timeout=1)
        self.assertEqual(silent.exception.get_dbus_name(), "org.freedesktop.DBus.Error.NoReply")
        recorded = self.desktop.notifications()
        self.assertEqual([(n["summary"], n["body"], n["app_name"]) for n in recorded],
                         [("um", "corpo", "check"), ("dois", "corpo", "check"),
                          ("três", "corpo", "check")])

    def test_tray_host_sees_an_item_activates_it_and_clicks_its_menu(self):
        tray = self.world.procs.start("fake-tray", [PYTHON, os.path.join(SELFTEST, "fake_tray.py")],
                                      self.home.env(self.world))
        item = self.desktop.wait_tray_item("pravela", timeout=15)
        properties = item.properties()
        self.assertEqual(properties["ToolTip"][2], "Pravela")
        self.assertEqual(item.icon_sizes(), [(2, 2)])
        self.assertEqual([(e["label"], e["enabled"]) for e in item.menu()],
                         [("Abrir a Pravela", True), ("Sair", True)])
        item.activate(5, 6)
        item.click("Abrir a Pravela")
        item.click("Sair")
        self.assertEqual(tray.wait(10), 0, tray.log())
        self.assertEqual(tray.log().split(),
                         "registered activate 5 6 menu open menu quit".split())
        self.wait_for(lambda: not self.desktop.tray_items(), 5, "the item to leave the tray")
        self.assertEqual(len(self.desktop.tray_items(live=False)), 1)

    def test_default_handlers_record_what_they_open(self):
        uris = ["https://elsewhere.test/a b", "http://elsewhere.test/", "mailto:a@b.test",
                "tel:+5511999990000", "sms:+5511999990000", "whatsapp://send?phone=55"]
        code = ("import sys; from gi.repository import Gio\n"
                "for uri in sys.argv[1:]: Gio.AppInfo.launch_default_for_uri(uri, None)\n")
        result = self.world.run_tool(self.home, [PYTHON, "-c", code, *uris])
        self.assertEqual(result.returncode, 0, result.stderr)
        opened = self.wait_for(lambda: (lambda o: o if len(o) == len(uris) else None)(
            self.home.opened()), 10, "six recorded openings")
        self.assertEqual(sorted((o["handler"], o["uris"][0]) for o in opened), sorted([
            ("https", "https://elsewhere.test/a b"), ("http", "http://elsewhere.test/"),
            ("mailto", "mailto:a@b.test"), ("tel", "tel:+5511999990000"),
            ("sms", "sms:+5511999990000"), ("whatsapp", "whatsapp://send?phone=55")]))


class WebViewInTheWorld(Scenario):
    """A WebKit view (not the program) against the sample panel: CA trust, name resolution,
    page reports, commands, and the X11 helpers on a real window."""

    def test_webkit_loads_the_panel_and_the_page_reports_and_obeys(self):
        url = f"https://{self.world.panel_host}/panel"
        window_script = os.path.join(SELFTEST, "webview_window.py")
        view = self.world.procs.start("webview",
                                      [PYTHON, window_script, url, "World check", "1000", "700"],
                                      self.home.env(self.world))
        try:
            window = self.screen.wait_window(pid=view.pid, title="World check", timeout=30)
            doc = self.sites.wait_doc(timeout=30, path="/panel", frame="top")
        except TimeoutError as error:
            self.fail(f"{error}\n{view.log()}")
        load = doc.wait_event("load")
        self.assertEqual(load["data"]["visibility"], "visible")
        self.assertIsNone(load["data"]["desktop"])
        self.assertEqual(doc.eval("document.title"), "Painel · Pravela")
        self.assertEqual(doc.eval("Promise.resolve(6 * 7)"), 42)
        self.assertEqual(window.size(), (1000, 700))
        self.assertEqual(window.min_size(), (640, 480))
        self.assertTrue(window.visible())
        self.assertEqual(window.pid(), view.pid)

        # A real click lands on the element the page reports (here: a link to another page).
        since = self.sites.mark()
        self.click_element(window, doc, "#nav-orders")
        orders = self.sites.wait_doc(path="/panel/pedidos", frame="top")
        self.assertGreater(orders.wait_event("load")["seq"], since)
        doc = orders

        # Closing through the window manager reaches the program (here: it hides).
        since = self.sites.mark()
        window.close()
        self.wait_for(lambda: not window.mapped(), 10, "the window to hide")
        self.assertEqual(doc.wait_event("visibilitychange", since)["data"]["state"], "hidden")
        self.assertEqual(window.wm_state(), "withdrawn")

        self.assertEqual(doc.eval("document.visibilityState"), "hidden")
        view.signal(15)
        self.assertEqual(view.wait(10), 0, view.log())
        self.assertNotIn("tls-error", view.log())
        self.assertNotIn("load-failed", view.log())

    def test_window_manager_moves_maximizes_and_minimizes(self):
        window_script = os.path.join(SELFTEST, "webview_window.py")
        view = self.world.procs.start("webview",
                                      [PYTHON, window_script, "about:blank", "WM check", "800",
                                       "600"],
                                      self.home.env(self.world))
        window = self.screen.wait_window(pid=view.pid, title="WM check", timeout=30)
        window.move_resize(100, 120, 700, 500)
        self.wait_for(lambda: window.outer_position() == (100, 120) and window.size() == (700, 500),
                      10, "the move")
        window.resize(300, 200)  # below the minimum size
        self.wait_for(lambda: window.size() == (640, 480), 10, "the minimum size to hold")
        window.set_maximized(True)
        self.wait_for(window.maximized, 10, "maximized")
        self.assertEqual(window.size()[0], self.screen.size()[0])
        window.set_maximized(False)
        self.wait_for(lambda: not window.maximized(), 10, "unmaximized")
        window.minimize()
        self.wait_for(window.minimized, 10, "minimized")
        self.assertFalse(window.visible())
        window.activate()
        self.wait_for(window.visible, 10, "restored")
        self.wait_for(window.active, 10, "active")
        shot = self.world.screenshot("world-check")
        with open(shot, "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
        view.signal(15)
        self.assertEqual(view.wait(10), 0)


class Display(Scenario):
    def test_display_socket_is_in_a_folder_of_the_worlds_own(self):
        """A sandboxed web process reaches the display only through its socket file: a world
        started beside this one must neither see nor remove it."""
        mounts = {}
        with open("/proc/self/mountinfo", encoding="utf-8") as f:
            for line in f:
                fields = line.split()
                mounts[fields[4]] = fields[fields.index("-") + 1]
        self.assertEqual(mounts.get("/tmp/.X11-unix"), "tmpfs",
                         "the X socket folder is the machine's, shared with every other world")
        number = self.world.display.lstrip(":").split(".")[0]
        self.assertEqual(os.listdir("/tmp/.X11-unix"), [f"X{number}"])


if __name__ == "__main__":
    sys.exit("run through tests/e2e/run.py")
