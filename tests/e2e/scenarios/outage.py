"""The panel site out of reach: the program's own failure page (Portuguese, never a way past a
bad certificate), retries that come by themselves with a growing wait, at once when the user
brings the window back or presses the page's button, and always to the address that failed. A
page the panel led to offers the way back to the panel. A 500 is the site's own page."""

import time

from harness.hosts import FOREIGN_HOST
from harness.scenario import Scenario
from scenarios.bridge import dotted


class PanelOutage(Scenario):
    def panel_requests(self, since, path="/panel"):
        return self.sites.requests(since, host=self.world.panel_host, path=path)

    def live_panel(self, path="/panel"):
        """The live panel document, once the site's own page is back (not a 500 page)."""
        for record in self.sites.docs(live=True, host=self.world.panel_host, path=path,
                                      frame="top"):
            doc = self.sites.doc(record["doc"])
            if doc.events("load") and doc.eval("document.title") != "Erro 500":
                return doc
        return None

    def fail_panel(self, mode):
        self.sites.set_fault(self.world.panel_host, mode)
        self.addCleanup(self.sites.set_fault, self.world.panel_host, None)

    def assert_channel_works(self, doc, window):
        plain = window.icons()
        self.assertIsNone(doc.eval("navigator.setAppBadge(4)"))
        self.wait_for(lambda: dotted(window.icons(), plain), 10, "the dot: the channel works")

    def test_down_or_with_a_bad_certificate_then_back_by_itself(self):
        for mode in ("drop", "badcert"):
            with self.subTest(panel=mode):
                for earlier in self.programs:
                    earlier.stop()
                self.fail_panel(mode)
                since = self.sites.mark()
                program, window = self.start_and_show()
                if mode == "drop":
                    # The first retry waits a few seconds, the next one longer.
                    self.wait_for(lambda: len(self.panel_requests(since)) >= 3, 30,
                                  "two retries of the panel")
                    times = [r["time"] for r in self.panel_requests(since)[:3]]
                    first, second = times[1] - times[0], times[2] - times[1]
                    self.assertGreaterEqual(first, 4)
                    self.assertGreater(second, first + 2)
                else:
                    time.sleep(7)  # the first failure and a retry: neither may show the site
                    self.assertEqual(self.panel_requests(since), [],
                                     "a request went through the bad certificate")
                self.assertIsNone(self.live_panel())
                self.world.screenshot(f"failure-page-{mode}")
                self.assertTrue(program.running())
                self.assertTrue(window.visible())

                self.sites.set_fault(self.world.panel_host, None)
                doc = self.wait_for(self.live_panel, 70, "the panel back by itself")
                self.assert_channel_works(doc, window)
                self.assert_ended_cleanly_after(program)

    def assert_ended_cleanly_after(self, program):
        program.terminate()
        self.assertEqual(program.leftovers(), [], "processes the program left running")

    def test_a_500_is_the_sites_own_page_shown_as_it_comes(self):
        self.fail_panel("500")
        program, _window = self.start_and_show()
        doc = self.panel_doc()
        doc.wait_event("load")
        self.assertEqual(doc.eval("document.title"), "Erro 500")
        since = self.sites.mark()
        time.sleep(7)  # past the first retry's wait: a page of the site is not retried
        self.assertEqual(self.panel_requests(since), [])
        self.assertTrue(program.running())

    def wait_two_failures(self, since, path="/panel"):
        """The first load and the first retry failed: the next retry is ten seconds away."""
        self.wait_for(lambda: len(self.panel_requests(since, path)) >= 2, 30,
                      "the first retry")

    def test_a_second_launch_or_the_button_retries_at_once(self):
        for how in ("second launch", "button"):
            with self.subTest(how):
                for earlier in self.programs:
                    earlier.stop()
                self.fail_panel("drop")
                since = self.sites.mark()
                program, window = self.start_and_show()
                self.wait_two_failures(since)
                self.sites.set_fault(self.world.panel_host, None)
                asked = time.monotonic()
                if how == "second launch":
                    self.assert_ended_cleanly(self.start_program(name="again"), 0)
                else:
                    window.activate()
                    self.screen.press("Tab")
                    self.screen.press("Return")
                self.wait_for(self.live_panel, 30, "the panel back")
                self.assertLess(time.monotonic() - asked, 8, "the retry waited for its timer")
                self.assert_channel_works(self.live_panel(), window)

    def test_a_retry_loads_the_deep_link_that_failed(self):
        self.fail_panel("drop")
        since = self.sites.mark()
        self.start_and_show("pravela://panel/a")
        self.wait_two_failures(since, "/panel/a")
        self.sites.set_fault(self.world.panel_host, None)
        doc = self.wait_for(lambda: self.live_panel("/panel/a"), 30, "the deep link's page")
        self.assertTrue(doc.href.endswith("/panel/a"))
        self.assertEqual(self.panel_requests(since, "/panel"), [], "the panel's home was loaded")

    def test_a_foreign_page_that_fails_offers_the_way_back_to_the_panel(self):
        program, window = self.start_and_show()
        panel = self.panel_doc()
        panel.wait_event("load")
        self.sites.set_fault(FOREIGN_HOST, "drop")
        self.addCleanup(self.sites.set_fault, FOREIGN_HOST, None)
        since = self.sites.mark()
        panel.navigate(f"https://{FOREIGN_HOST}/pagina")
        self.wait_for(lambda: self.sites.requests(since, host=FOREIGN_HOST), 15,
                      "the foreign page asked for")
        time.sleep(3)  # the failure page runs nothing to report that it shows
        self.world.screenshot("failure-page-foreign")
        back = self.sites.mark()
        window.activate()
        self.screen.press("Tab")  # "Tentar novamente"
        self.screen.press("Tab")  # "Voltar ao painel"
        self.screen.press("Return")
        self.sites.wait_event("load", since=back, host=self.world.panel_host, path="/panel",
                              frame="top", timeout=15)
        self.assertEqual(self.sites.requests(back, host=FOREIGN_HOST), [],
                         "the button retried the foreign page")
        self.assert_channel_works(self.live_panel(), window)
        self.assertTrue(program.running())
