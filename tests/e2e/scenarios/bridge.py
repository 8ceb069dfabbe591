"""The panel bridge with the real program: the bell's count as a dot on the window's icon, web
notifications on the notification server, links that leave the panel opened by the default
handler, and the same calls refused wherever a page is not the panel in the main window."""

import json

from harness.hosts import FOREIGN_HOST
from harness.scenario import Scenario

DOT = 0xFFE5484D  # an opaque pixel of the badge dot, as _NET_WM_ICON carries it (ARGB)
DOT_PIXELS = 156  # opaque pixels of the dot; the icon has a few of that colour of its own

# Every road a page has to the three commands: the interfaces the bridge script replaces and
# the channel object itself. Answers what each attempt came to.
TRY_EVERYTHING = """
(async () => {
  const outcome = async (name, attempt) => {
    try { return name + ': ' + JSON.stringify(await attempt()); }
    catch (error) { return name + ' failed: ' + String(error && error.message || error); }
  };
  const host = () => window.__pravelaHost;
  return Promise.all([
    outcome('setAppBadge', () => navigator.setAppBadge(4)),
    outcome('Notification', () => new Promise((resolve, reject) => {
      const note = new Notification('de fora', { body: 'não deveria aparecer' });
      note.onshow = () => resolve('show');
      note.onerror = () => reject(new Error('error event'));
      setTimeout(() => resolve('no answer'), 1500);
    })),
    outcome('set_badge', () => host().invoke('set_badge', { count: 4 })),
    outcome('notify', () => host().invoke('notify', { title: 'de fora', body: 'b' })),
    outcome('open_outside',
            () => host().invoke('open_outside', { url: 'https://%s/de-fora' })),
  ]);
})()
""" % FOREIGN_HOST


def dotted(icons, plain):
    """The icons are the plain ones with the dot drawn over them, at every size."""
    return len(icons) == len(plain) and all(
        (width, height) == (plain_width, plain_height)
        and pixels != plain_pixels and pixels.count(DOT) >= DOT_PIXELS
        for (width, height, pixels), (plain_width, plain_height, plain_pixels)
        in zip(icons, plain))


def settled(scenario, doc, since, name):
    """What the sample panel reported of its own promise `name` (e2e.settle)."""
    found = scenario.wait_for(
        lambda: [e for e in doc.events("settled", since) if e["data"]["name"] == name], 30,
        f"the page to settle {name}")
    return found[0]["data"]


def click(scenario, window, doc, selector):
    """A user's click on the page, once the window has the focus."""
    scenario.wait_for(window.active, 10, "the window to have the focus")
    scenario.click_element(window, doc, selector)


class Badge(Scenario):
    def test_the_bell_count_puts_the_dot_on_the_window_icon_and_clearing_restores_it(self):
        _program, window = self.start_and_show()
        doc = self.panel_doc()
        doc.wait_event("load")
        plain = window.icons()
        self.assertTrue(plain, "the window has an icon")

        self.assertIsNone(doc.eval("navigator.setAppBadge(5)"))
        self.wait_for(lambda: dotted(window.icons(), plain), 10, "the dot on the window icon")
        self.assertIsNone(doc.eval("navigator.clearAppBadge()"))
        self.wait_for(lambda: window.icons() == plain, 10, "the plain icon back")

        # The sample panel's own buttons, clicked by the user.
        since = self.sites.mark()
        click(self, window, doc, "#badge-up")
        self.assertTrue(settled(self, doc, since, "badge")["ok"])
        self.wait_for(lambda: dotted(window.icons(), plain), 10, "the dot after Sino +1")
        since = self.sites.mark()
        click(self, window, doc, "#badge-clear")
        self.assertTrue(settled(self, doc, since, "badge")["ok"])
        self.wait_for(lambda: window.icons() == plain, 10, "the plain icon after Limpar sino")

    def test_a_count_beyond_64_bits_is_refused_and_the_badge_stays(self):
        _program, window = self.start_and_show()
        doc = self.panel_doc()
        doc.wait_event("load")
        plain = window.icons()
        self.assertIsNone(doc.eval("navigator.setAppBadge(1)"))
        self.wait_for(lambda: dotted(window.icons(), plain), 10, "the dot")
        dot = window.icons()
        for refused in ("2 ** 63", "1e21"):
            error = doc.eval(f"navigator.setAppBadge({refused}).then(() => 'resolved', String)")
            self.assertIn("count", error, refused)
        self.assertIsNone(doc.eval("navigator.clearAppBadge()"))
        self.wait_for(lambda: window.icons() == plain, 10, "the plain icon back")
        for refused in ("2 ** 63", "1e21"):
            doc.eval(f"navigator.setAppBadge({refused}).catch(String)")
        self.assertEqual(window.icons(), plain, "a refused count leaves no dot")
        self.assertNotEqual(dot, plain)


class Notifications(Scenario):
    SHOW = """new Promise((resolve) => {
      const note = new Notification(%s, { body: %s });
      note.addEventListener('show', () => resolve('show'));
      note.addEventListener('error', () => resolve('error'));
    })"""

    def test_a_notification_reaches_the_server_cut_to_size_and_fires_show(self):
        _program, window = self.start_and_show()
        doc = self.panel_doc()
        doc.wait_event("load")
        title = "T" * 119 + "\U0001F44D\U0001F3FD"  # the limit falls inside the emoji
        body = "corpo " * 80
        self.assertEqual(doc.eval(self.SHOW % (json.dumps(title), json.dumps(body)), timeout=20),
                         "show")
        shown = self.desktop.wait_notifications(1)[0]
        self.assertEqual(shown["summary"], "T" * 119 + "\U0001F44D")
        self.assertEqual(shown["body"], body[:400])

        since = self.sites.mark()
        click(self, window, doc, "#notify")
        self.assertTrue(settled(self, doc, since, "notify")["ok"])
        shown = self.desktop.wait_notifications(2)[1]
        self.assertEqual((shown["summary"], shown["body"]),
                         ("Novo pedido #4822", "Mercado Bom Preço: R$ 318,40"))

    def test_a_failing_server_fires_error(self):
        _program, _window = self.start_and_show()
        doc = self.panel_doc()
        doc.wait_event("load")
        self.desktop.set_notify_mode("error")
        self.assertEqual(doc.eval(self.SHOW % ("'falha'", "'b'"), timeout=20), "error")

    def test_a_server_that_never_answers_leaves_the_window_responsive(self):
        _program, window = self.start_and_show()
        doc = self.panel_doc()
        doc.wait_event("load")
        plain = window.icons()
        self.desktop.set_notify_mode("silent")
        doc.eval("window.outcome = 'pending'; " + (self.SHOW % ("'mudo'", "'b'")) +
                 ".then((result) => { window.outcome = result; }); null")
        # While the notification waits for the server, the page and the other commands go on.
        self.assertEqual(doc.eval("navigator.setAppBadge(2).then(() => window.outcome)"),
                         "pending")
        self.wait_for(lambda: dotted(window.icons(), plain), 10,
                      "the dot while a notification hangs")
        self.wait_for(lambda: doc.eval("window.outcome") == "error", 40,
                      "the silent server to end in an error event")


class Links(Scenario):
    def test_foreign_links_open_through_the_default_handler_and_the_page_stays(self):
        _program, window = self.start_and_show()
        doc = self.panel_doc()
        doc.wait_event("load")
        doc.eval("window.marker = 'ainda aqui'")
        expected = []
        for selector, address, keyboard in (
                ("#to-foreign-root", f"https://{FOREIGN_HOST}/", False),
                ("#to-backoffice-http", f"http://backoffice.{self.world.panel_host}/", False),
                ("#to-foreign", f"https://{FOREIGN_HOST}/ajuda", True)):
            if keyboard:
                doc.eval(f"document.querySelector('{selector}').focus()")
                self.screen.press("Return")
            else:
                click(self, window, doc, selector)
            expected.append(address)
            self.wait_for(lambda: [u for o in self.home.opened() for u in o["uris"]] == expected,
                          15, f"{address} opened outside")
        self.assertEqual(self.sites.requests(self.since, host=FOREIGN_HOST), [],
                         "the program itself never requested the foreign page")
        self.assertEqual(doc.eval("[window.marker, location.pathname]"), ["ainda aqui", "/panel"])
        self.assertTrue(doc.live())


class Elsewhere(Scenario):
    def assert_nothing_happened(self, window, plain):
        self.assertEqual(window.icons(), plain, "no dot")
        self.assertEqual(self.desktop.notifications(), [], "no notification")
        self.assertEqual(self.home.opened(), [], "nothing opened")

    def test_a_foreign_page_in_the_main_window_gets_nothing(self):
        _program, window = self.start_and_show()
        panel = self.panel_doc()
        panel.wait_event("load")
        plain = window.icons()
        panel.navigate(f"https://{FOREIGN_HOST}/pagina")
        doc = self.sites.wait_doc(host=FOREIGN_HOST, path="/pagina", frame="top")
        self.assertIsNone(doc.eval("window.pravelaDesktop === undefined ? null : 'present'"))
        outcomes = doc.eval(TRY_EVERYTHING, timeout=20)
        for outcome in outcomes[2:]:
            self.assertIn("failed", outcome)
        self.assert_nothing_happened(window, plain)

    def test_a_cross_origin_frame_on_the_panel_gets_nothing(self):
        _program, window = self.start_and_show()
        panel = self.panel_doc()
        panel.wait_event("load")
        plain = window.icons()
        panel.navigate(f"https://{self.world.panel_host}/panel/frames")
        frame = self.sites.wait_doc(host=FOREIGN_HOST, frame="child")
        outcomes = frame.eval(TRY_EVERYTHING.replace(
            "window.__pravelaHost", "(window.__pravelaHost || parent.__pravelaHost)"), timeout=20)
        for outcome in outcomes[2:]:
            self.assertIn("failed", outcome)
        self.assert_nothing_happened(window, plain)

    def test_a_panel_page_in_a_popup_gets_nothing(self):
        program, window = self.start_and_show()
        panel = self.panel_doc()
        panel.wait_event("load")
        plain = window.icons()
        panel.open(f"https://{self.world.panel_host}/panel/clientes", "popup", "", key="popup")
        popup = self.sites.wait_doc(host=self.world.panel_host, path="/panel/clientes",
                                    frame="top", timeout=15)
        self.assertIsNone(popup.eval("window.pravelaDesktop === undefined ? null : 'present'"))
        outcomes = popup.eval(TRY_EVERYTHING, timeout=20)
        for outcome in outcomes[2:]:
            self.assertIn("failed", outcome)
        self.assert_nothing_happened(window, plain)
