"""Faults of the desktop around the program: no notification server, no tray host at start (one
that appears later gets the icon), and no default handler for https. Each call settles with a
clear result and the program goes on."""

import glob
import json
import os
import time

from harness.desktop import NOTIFICATIONS, WATCHER
from harness.hosts import FOREIGN_HOST
from harness.scenario import Scenario
from scenarios import bridge
from scenarios.bridge import dotted

# The page's view of a channel call: "resolved" or the text it was refused with.
INVOKE = ("window.__pravelaHost.invoke(%s, %s)"
          ".then(() => 'resolved', (error) => String(error && error.message || error))")


def invoke(doc, command, arguments):
    return doc.eval(INVOKE % (json.dumps(command), json.dumps(arguments)), timeout=20)


class NoNotificationServer(Scenario):
    def test_notifications_fail_at_once_and_a_server_that_comes_later_is_used(self):
        self.desktop.withdraw(NOTIFICATIONS)
        _program, window, doc = self.start_on()
        plain = window.icons()

        started = time.monotonic()
        show = bridge.Notifications.SHOW % ("'sem servidor'", "'b'")
        self.assertEqual(doc.eval(show, timeout=20), "error")
        refusal = invoke(doc, "notify", {"title": "sem servidor", "body": "b"})
        self.assertIn(NOTIFICATIONS, refusal, "the refusal names what is missing")
        self.assertLess(time.monotonic() - started, 5, "settled without waiting")
        # The rest of the channel is not held up by the failures.
        self.assertIsNone(doc.eval("navigator.setAppBadge(3)"))
        self.wait_for(lambda: dotted(window.icons(), plain), 10, "the dot")

        self.desktop.offer(NOTIFICATIONS)
        back = bridge.Notifications.SHOW % ("'de volta'", "'b'")
        self.assertEqual(doc.eval(back, timeout=20), "show")
        self.assertEqual([n["summary"] for n in self.desktop.notifications()], ["de volta"])


class LateTrayHost(Scenario):
    def test_a_tray_host_that_appears_later_gets_the_icon(self):
        self.desktop.withdraw(WATCHER)
        program, window = self.start_and_show()
        self.panel_doc().wait_event("load")
        time.sleep(1)
        self.assertEqual(self.desktop.tray_items(), [], "no host, no item")
        self.assertTrue(window.visible())

        self.desktop.offer(WATCHER)
        item = self.desktop.wait_tray_item("pravela", timeout=10)
        self.assertEqual(len(self.desktop.tray_items()), 1)
        # The late icon is the whole icon: its menu ends the program.
        window.close()
        self.wait_for(lambda: not window.mapped(), 10, "the window to hide")
        item.activate()
        self.wait_for(window.visible, 10, "the window back from the tray icon")
        item.click("Sair")
        self.assert_ended_cleanly(program, 0)


class NoHttpsHandler(Scenario):
    def remove_https_handlers(self):
        """A user whose desktop knows no program for https: every entry that could take it is
        removed from the associations, the test's own recorder too."""
        handlers = ["pravela-e2e-open-https.desktop"]
        for folder in ("/usr/share/applications", "/usr/local/share/applications"):
            for entry in glob.glob(os.path.join(folder, "**", "*.desktop"), recursive=True):
                with open(entry, encoding="utf-8", errors="replace") as f:
                    if "x-scheme-handler/https" in f.read():
                        handlers.append(os.path.relpath(entry, folder).replace("/", "-"))
        path = os.path.join(self.home.config, "mimeapps.list")
        with open(path, encoding="utf-8") as f:
            lines = [line for line in f.read().splitlines()
                     if not line.startswith("x-scheme-handler/https=")]
        lines += ["[Removed Associations]", "x-scheme-handler/https=" + ";".join(handlers) + ";"]
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")

    def test_without_a_handler_for_https_opening_outside_is_refused_and_the_page_stays(self):
        self.remove_https_handlers()
        _program, window, doc = self.start_on()
        plain = window.icons()
        doc.eval("window.marker = 'ainda aqui'")

        refusal = invoke(doc, "open_outside", {"url": f"https://{FOREIGN_HOST}/ajuda"})
        self.assertIn('no application is set to open "https:" addresses', refusal)
        # A link that leaves the panel goes the same way, with no page to answer.
        self.wait_for(window.active, 10, "the window to have the focus")
        self.click_element(window, doc, "#to-foreign-root")
        time.sleep(2)

        self.assertEqual(self.home.opened(), [], "nothing was opened")
        self.assertEqual(self.sites.requests(self.since, host=FOREIGN_HOST), [],
                         "the program itself never requested the foreign page")
        self.assertEqual(doc.eval("[window.marker, location.pathname]"), ["ainda aqui", "/panel"])
        self.assertIsNone(doc.eval("navigator.setAppBadge(1)"))
        self.wait_for(lambda: dotted(window.icons(), plain), 10, "the dot: the program goes on")
        # Other schemes keep their handlers.
        self.assertEqual(invoke(doc, "open_outside", {"url": "mailto:suporte@example.com"}),
                         "resolved")
        self.wait_for(lambda: self.home.opened(), 10, "the mail handler")
        self.assertEqual(self.home.opened()[0]["uris"], ["mailto:suporte@example.com"])
