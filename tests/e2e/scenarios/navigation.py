"""Where addresses go: the backoffice window taking the main window's place and giving it back,
popups and their numbers, the system's handlers, and downloads with their notification."""

import os
import time

from harness.hosts import FOREIGN_HOST
from harness.scenario import Scenario


class Navigation(Scenario):
    def setUp(self):
        super().setUp()
        self.panel_host = self.world.panel_host
        self.backoffice_host = f"backoffice.{self.panel_host}"

    # -- helpers ---------------------------------------------------------------------------
    def labels(self, program, mapped=True):
        return sorted(w.role() for w in program.windows() if w.mapped() == mapped)

    def opened_since(self, count, timeout=10):
        """What the default handlers were given, once there are `count` of them."""
        return self.wait_for(lambda: (lambda o: o if len(o) >= count else None)(self.home.opened()),
                             timeout, f"{count} address(es) handed to the system")

    def to_backoffice(self, program, main, panel):
        """The backoffice window on /clientes, by a real click in the panel."""
        self.click_element(main, panel, "#to-backoffice-page")
        office = self.sites.wait_doc(host=self.backoffice_host, path="/clientes", frame="top")
        office.wait_event("load")
        backoffice = self.window_labelled(program, "backoffice")
        self.wait_for(lambda: not main.mapped(), 10, "the main window to hide")
        return backoffice, office

    # -- the backoffice window -------------------------------------------------------------
    def test_backoffice_and_main_windows_take_turns_in_the_same_place(self):
        program, main, panel = self.start_on("/panel")
        main.move_resize(140, 90, 1100, 700)
        self.wait_for(lambda: main.outer_position() == (140, 90) and main.size() == (1100, 700)
                      and panel.eval("innerWidth") == 1100, 10, "the main window to move")

        since = self.sites.mark()
        backoffice, office = self.to_backoffice(program, main, panel)
        self.assertEqual(backoffice.outer_position(), (140, 90))
        self.assertEqual(backoffice.size(), (1100, 700))
        self.assertTrue(panel.live(), "the panel stays where it was")
        self.assertEqual(panel.eval("location.pathname"), "/panel")
        self.assertEqual(panel.wait_event("visibilitychange", since)["data"]["state"], "hidden")
        self.assertEqual(len(self.sites.requests(since, host=self.backoffice_host,
                                                 path="/clientes")), 1,
                         "the routed address is requested once, by the backoffice window")
        self.wait_for(lambda: backoffice.refresh_title() == "Backoffice · Pravela", 10,
                      "the backoffice title to follow its page")
        self.assertEqual(office.wait_event("load")["data"]["titlebar"], {"x": "", "height": ""},
                         "the system draws the title bar: no strip on the page")

        # A panel page from the backoffice window: the main window comes back in its place.
        backoffice.move_resize(200, 120, 1000, 650)
        self.wait_for(lambda: backoffice.outer_position() == (200, 120)
                      and office.eval("innerWidth") == 1000, 10, "the move")
        since = self.sites.mark()
        self.click_element(backoffice, office, "#to-panel-page")
        orders = self.sites.wait_doc(host=self.panel_host, path="/panel/pedidos", frame="top")
        self.wait_for(main.visible, 10, "the main window to come back")
        self.wait_for(lambda: not backoffice.mapped(), 10, "the backoffice window to hide")
        self.assertTrue(backoffice.exists(), "hidden, not closed")
        self.assertTrue(office.live(), "its page lives on")
        self.wait_for(lambda: main.outer_position() == (200, 120) and main.size() == (1000, 650),
                      10, "the main window in the backoffice window's place")
        self.assertEqual(orders.eval("location.search"), "?status=novo")
        self.assertEqual(len(self.sites.requests(since, host=self.panel_host,
                                                 path="/panel/pedidos")), 1)
        self.assertEqual(self.home.opened(), [])

        # From a maximized main window, the backoffice root: the deeper page stays.
        main.set_maximized(True)
        self.wait_for(lambda: main.maximized() and orders.eval("innerWidth") == main.size()[0], 10,
                      "the main window to maximize")
        since = self.sites.mark()
        self.click_element(main, orders, "#to-backoffice")
        self.wait_for(backoffice.visible, 10, "the backoffice window to come back")
        self.wait_for(backoffice.maximized, 10, "the backoffice window to be maximized")
        self.wait_for(lambda: not main.mapped(), 10, "the main window to hide")
        self.assertTrue(office.live())
        self.assertEqual(office.eval("location.pathname"), "/clientes")
        self.assertEqual(self.sites.requests(since, host=self.backoffice_host), [],
                         "the backoffice root is not loaded")

        # Closing the backoffice window leaves nothing on screen; the tray brings the main back.
        backoffice.close()
        self.wait_for(lambda: not backoffice.exists(), 10, "the backoffice window to close")
        time.sleep(0.5)
        self.assertEqual(self.labels(program), [], "no window on screen")
        self.assertTrue(program.running())
        self.desktop.wait_tray_item("pravela").activate()
        self.wait_for(main.visible, 10, "the main window to come back")
        self.assertTrue(orders.live(), "with the same page")

    def test_backoffice_window_keeps_only_backoffice_pages(self):
        program, main, panel = self.start_on("/panel")
        backoffice, office = self.to_backoffice(program, main, panel)

        since = self.sites.mark()
        self.click_element(backoffice, office, "#to-foreign")
        self.assertEqual(self.opened_since(1)[0]["uris"], [f"https://{FOREIGN_HOST}/manual"])
        self.click_element(backoffice, office, "#popup-facebook")
        self.assertEqual(self.opened_since(2)[1]["uris"], ["https://facebook.com/pravela"])
        self.click_element(backoffice, office, "#mailto")
        opened = self.opened_since(3)[2]
        self.assertEqual((opened["handler"], opened["uris"]),
                         ("mailto", [f"mailto:financeiro@{self.panel_host}"]))
        time.sleep(1)
        self.assertEqual(self.sites.requests(since, host=FOREIGN_HOST), [])
        self.assertEqual(self.sites.requests(since, host="facebook.com"), [])
        self.assertTrue(office.live(), "the backoffice page stays")
        self.assertEqual(self.labels(program), ["backoffice"])

        # Its own pages open as popups; a cross-origin frame loads in place.
        self.click_element(backoffice, office, "#popup-backoffice-page")
        popup = self.window_labelled(program, "popup-0")
        report = self.sites.wait_doc(host=self.backoffice_host, path="/relatorios", frame="top")
        report.wait_event("load")
        self.wait_for(lambda: popup.refresh_title() == "Backoffice · Pravela", 10,
                      "the popup title to follow its page")
        office.navigate(f"https://{self.backoffice_host}/frames")
        frames = self.sites.wait_doc(host=self.backoffice_host, path="/frames", frame="top")
        frame = self.sites.wait_doc(host=FOREIGN_HOST, path="/quadro", frame="child")
        self.assertTrue(frames.live() and frame.live())
        self.assertEqual(len(self.home.opened()), 3, "the frame went nowhere else")

    # -- the main window -------------------------------------------------------------------
    def test_main_window_new_windows_and_outside_addresses(self):
        program, main, panel = self.start_on("/panel")

        # A _blank link: popup-0. (The engine gives _blank links no opener, as browsers do.)
        self.click_element(main, panel, "#panel-new-window")
        popup0 = self.window_labelled(program, "popup-0")
        customers = self.sites.wait_doc(host=self.panel_host, path="/panel/clientes", frame="top")
        load = customers.wait_event("load")["data"]
        self.assertIsNone(load["desktop"], "popups get no desktop interfaces")
        self.wait_for(lambda: popup0.refresh_title() == load["title"], 10, "the popup's title")

        # window.open after an awaited fetch, with no user gesture: popup-1, and its handle works.
        opened = panel.eval("(async () => { await fetch('/_e2e/echo');"
                            " window.__second = window.open('/panel/pedidos', '_blank');"
                            " return window.__second !== null; })()")
        self.assertTrue(opened)
        self.window_labelled(program, "popup-1")
        orders = self.sites.wait_doc(host=self.panel_host, path="/panel/pedidos", frame="top")
        self.assertEqual(orders.wait_event("load")["data"]["opener"],
                         {"present": True, "origin": f"https://{self.panel_host}"})
        self.assertEqual(panel.eval(
            "new Promise((resolve) => { addEventListener('message', (e) => resolve(e.data),"
            " { once: true }); window.__second.postMessage('e2e-ping', '*'); })"), "e2e-pong")

        # The popup sites and their subdomains open as popups from the main window.
        popup_sites = ("https://facebook.com/pravela", "https://www.facebook.com/",
                       "https://instagram.com/p/1", "https://m.facebook.com/x")
        for number, address in enumerate(popup_sites, start=2):
            with self.subTest(address=address):
                self.assertTrue(panel.eval(f"window.open({address!r}) !== null"))
                self.window_labelled(program, f"popup-{number}")
                host = address.split("/")[2]
                self.sites.wait_doc(host=host, frame="top")

        # Other sites' new windows go to the default browser; mailto to the mail program;
        # data: nowhere.
        since = self.sites.mark()
        self.assertFalse(panel.eval("window.open('https://notfacebook.com/x') !== null"))
        self.assertFalse(panel.eval(f"window.open('https://{FOREIGN_HOST}/popup') !== null"))
        self.assertFalse(panel.eval("window.open('data:text/html,%3Ch1%3Ex%3C/h1%3E') !== null"))
        panel.click("#mailto")  # the popups cover the main window by now
        opened = self.opened_since(3)
        # Each address is handed over on a worker of its own: they may finish in any order.
        self.assertCountEqual([(o["handler"], o["uris"]) for o in opened],
                              [("https", ["https://notfacebook.com/x"]),
                               ("https", [f"https://{FOREIGN_HOST}/popup"]),
                               ("mailto", [f"mailto:suporte@{self.panel_host}?subject=Ajuda"])])
        time.sleep(1)
        self.assertEqual(self.labels(program),
                         ["main"] + [f"popup-{n}" for n in range(6)], "no other window")
        self.assertEqual(self.sites.requests(since, host=FOREIGN_HOST), [])
        self.assertTrue(panel.live())

        # A foreign page reached by navigation goes ahead in the main window.
        since = self.sites.mark()
        panel.navigate(f"https://{FOREIGN_HOST}/artigo")
        foreign = self.sites.wait_doc(host=FOREIGN_HOST, path="/artigo", frame="top")
        self.assertEqual(foreign.wait_event("load")["data"]["titlebar"], {"x": "", "height": ""})
        self.assertEqual(len(self.home.opened()), 3)
        self.assertTrue(main.visible())

    # -- downloads -------------------------------------------------------------------------
    def test_each_complete_download_is_announced_once(self):
        program, main, downloads = self.start_on("/panel/downloads")
        folder = self.home.downloads

        self.click_element(main, downloads, "#dl-attachment")
        self.wait_for(lambda: os.path.exists(os.path.join(folder, "relatorio.csv")), 15,
                      "the first file")
        self.click_element(main, downloads, "#dl-attachment")
        self.wait_for(lambda: os.path.exists(os.path.join(folder, "relatorio (1).csv")), 15,
                      "the second file, under a name of its own")
        notifications = self.desktop.wait_notifications(2)
        self.assertEqual([(n["summary"], n["body"]) for n in notifications],
                         [("Download concluído", "O arquivo está na pasta Downloads.")] * 2)
        for name in ("relatorio.csv", "relatorio (1).csv"):
            self.assertEqual(os.path.getsize(os.path.join(folder, name)), 2048, name)

        # Cut short by the server: no notification, and nothing half-written under its name.
        since = self.sites.mark()
        self.click_element(main, downloads, "#dl-cut")
        served = self.sites.wait_event("served", since, timeout=15)
        self.assertFalse(served["data"]["complete"])
        time.sleep(3)
        self.assertEqual(len(self.desktop.notifications()), 2)
        self.assertFalse(os.path.exists(os.path.join(folder, "cortado.bin")),
                         "a partial file under the final name")

        # From a popup: saved all the same, with no notification.
        self.assertTrue(downloads.eval("window.open('/panel/downloads') !== null"))
        popup = self.window_labelled(program, "popup-0")
        # The popup's own document, not the main window's, which has the same address.
        record = self.wait_for(lambda: next(
            (d for d in self.sites.docs(live=True, host=self.panel_host, path="/panel/downloads",
                                        frame="top") if d["doc"] != downloads.id), None),
            15, "the popup's document")
        copy = self.sites.doc(record["doc"])
        copy.wait_event("load")
        self.click_element(popup, copy, "#dl-attachment")
        self.wait_for(lambda: os.path.exists(os.path.join(folder, "relatorio (2).csv")), 15,
                      "the popup's file")
        time.sleep(2)
        self.assertEqual(len(self.desktop.notifications()), 2)

    # -- second launches while the backoffice window is up ---------------------------------
    def test_a_deep_link_brings_the_main_window_into_the_backoffice_windows_place(self):
        program, main, panel = self.start_on("/panel")
        backoffice, office = self.to_backoffice(program, main, panel)
        backoffice.move_resize(200, 120, 1000, 640)
        self.wait_for(lambda: backoffice.outer_position() == (200, 120)
                      and backoffice.size() == (1000, 640) and office.eval("innerWidth") == 1000,
                      10, "the backoffice window to move")

        second = self.start_program("pravela://panel/k", name="second-link")
        self.assert_ended_cleanly(second, 0)
        target = self.panel_doc(path="/panel/k")
        target.wait_event("load")
        self.wait_for(lambda: main.mapped() and not backoffice.mapped(), 10,
                      "the main window shown and the backoffice window hidden")
        self.wait_for(lambda: main.outer_position() == (200, 120) and main.size() == (1000, 640),
                      10, "the main window in the backoffice window's place")
        self.assertTrue(target.live())
        self.assertEqual(target.eval("document.visibilityState"), "visible")
        self.assertEqual(office.eval("document.visibilityState"), "hidden")

    def test_a_plain_second_launch_restores_a_minimized_backoffice_window(self):
        program, main, panel = self.start_on("/panel")
        backoffice, _office = self.to_backoffice(program, main, panel)
        self.minimize(backoffice)

        second = self.start_program(name="second-plain")
        self.assert_ended_cleanly(second, 0)
        self.wait_for(lambda: backoffice.visible() and not backoffice.minimized(), 10,
                      "the backoffice window restored")
        self.assertFalse(main.mapped(), "the main window stays hidden")
