#!/usr/bin/python3
"""Smoke tests of the GTK shell: notifications as the desktop's server receives them, and the
time limits of a server that is missing or silent."""

import json
import sys

from harness import call, click_notify_in_tray_menu, GLib, main, poll, ShellTestCase


class NotificationTests(ShellTestCase):
    def test_notification_reaches_the_server_with_its_texts(self):
        server = self.service("notifications")
        child = self.driver()
        child.expect("ready")
        title, body = "Olá, \"mundo\" <b>&</b>", "Corpo com acentuação: ção — 🙂"
        child.send("notify %s\t%s" % (title, body))
        self.assertRegex(child.expect("notify-result"), r"^notify-result \d+ ok$")
        seen = json.loads(server.expect("notify")[len("notify "):])
        self.assertEqual((seen["summary"], seen["body"]), (title, body))
        self.assertEqual(seen["hints"], {"desktop-entry": self.identifier})
        self.assertEqual(seen["app"], "Driver")

    def test_markup_servers_get_the_body_escaped_and_a_new_owner_is_asked_again(self):
        server = self.service("markup")
        watcher = self.service("watcher")
        child = self.driver()
        child.expect("ready")
        title = "R&D <b>já</b>"
        body = 'R&D: 3 < 5, veja <a href="file:///etc/passwd">o recibo</a>'
        escaped = 'R&amp;D: 3 &lt; 5, veja &lt;a href="file:///etc/passwd"&gt;o recibo&lt;/a&gt;'

        def shown(server):
            seen = json.loads(server.expect("notify")[len("notify "):])
            return seen["summary"], seen["body"]

        # From a worker (the page's notifications): the summary is plain text already.
        child.send("notify %s\t%s" % (title, body))
        self.assertRegex(child.expect("notify-result"), r"^notify-result \d+ ok$")
        self.assertEqual(shown(server), (title, escaped))
        # From the UI thread (the download notice): the same, without waiting.
        click_notify_in_tray_menu(child, watcher)
        self.assertRegex(child.expect("notify-ui"), r"^notify-ui ok \d+$")
        self.assertEqual(shown(server), ("from the UI thread", "body &lt;&amp;&gt;"))
        self.assertEqual(server.seen.count("capabilities"), 1, "asked once per server")

        # Another server takes the name: it is asked again, and it reads plain text.
        server.stop()
        plain = self.service("notifications")

        def reads_plain_text():
            # The name's change of hands reaches the driver's main loop a moment later: until
            # then it writes for the old server.
            child.send("notify %s\t%s" % (title, body))
            self.assertRegex(child.expect("notify-result"), r"^notify-result \d+ ok$")
            seen = shown(plain)
            self.assertIn(seen, [(title, body), (title, escaped)])
            return seen == (title, body)

        poll(reads_plain_text, "the new server is asked what it reads")
        self.assertIn("capabilities", plain.seen)

    def test_missing_server_is_an_error_at_once(self):
        child = self.driver()
        child.expect("ready")
        child.send("notify a\tb")
        line = child.expect("notify-result")
        elapsed = int(line.split(" ")[1])
        self.assertRegex(line, r"^notify-result \d+ error .*ServiceUnknown")
        self.assertLess(elapsed, 1900)  # the bus's answer, not the time limit
        print("missing notification server reported in %d ms" % elapsed, file=sys.stderr)

    def test_silent_server_times_out_and_never_holds_the_ui_thread(self):
        self.service("silent")
        watcher = self.service("watcher")
        child = self.driver()
        child.expect("ready")
        # From the UI thread: only sent, the answer is success at once.
        name = click_notify_in_tray_menu(child, watcher)
        line = child.expect("notify-ui")
        self.assertRegex(line, r"^notify-ui ok \d+$")
        self.assertLess(int(line.split(" ")[-1]), 1000)  # the server would hold it 2 s
        # From a worker: the time limit, then the error text.
        child.send("notify a\tb")
        call(name, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate",
             GLib.Variant("(ii)", (1, 1)))
        # The UI thread answers while the worker waits.
        self.assertEqual(child.expect("icon", timeout=1.8), "icon click left released 1 1")
        line = child.expect("notify-result", timeout=10)
        elapsed = int(line.split(" ")[1])
        self.assertRegex(line, r"^notify-result \d+ error .+")
        self.assertGreaterEqual(elapsed, 1900)
        self.assertLess(elapsed, 5000)


if __name__ == "__main__":
    main()
