"""The panel site out of reach: the program's own failure page (Portuguese, never a way past a
bad certificate), retries that come by themselves with a growing wait, at once when the user
brings the window back or presses the page's button, and always to the address that failed. A
page the panel led to offers the way back to the panel. A server error (500, 502, 503, 504) is the
site's own page, kept shown and loaded again on the same schedule, or later when the site asks; a
form post is never sent twice."""

import time

from harness.hosts import FOREIGN_HOST
from harness.scenario import Scenario
from harness.sites import PageError
from scenarios.bridge import dotted


class PanelOutage(Scenario):
    def panel_requests(self, since, path="/panel"):
        return self.sites.requests(since, host=self.world.panel_host, path=path)

    def top_doc(self, title_fits, **where):
        """The live top document of the panel site, loaded, whose title fits."""
        for record in self.sites.docs(live=True, host=self.world.panel_host, frame="top",
                                      **where):
            doc = self.sites.doc(record["doc"])
            try:
                if doc.events("load") and title_fits(doc.eval("document.title")):
                    return doc
            except PageError:
                continue  # replaced while asked: a retry came
        return None

    def live_panel(self, path="/panel"):
        """The live panel document, once the site's own page is back (not an error page)."""
        return self.top_doc(lambda title: not title.startswith("Erro "), path=path)

    def site_error(self, status):
        """The live document of the site's own error page with `status`."""
        return self.top_doc(lambda title: title == f"Erro {status}")

    def fail_panel(self, mode, retry_after=None):
        self.sites.set_fault(self.world.panel_host, mode, retry_after)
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

    def test_a_server_error_stays_shown_and_is_loaded_again_as_the_site_asks(self):
        # status, Retry-After, the least wait before the retry: the schedule's first five
        # seconds, or the site's eight.
        for status, retry_after, least in (("500", None, 4), ("503", 8, 7.5)):
            with self.subTest(status=status):
                for earlier in self.programs:
                    earlier.stop()
                self.fail_panel(status, retry_after)
                since = self.sites.mark()
                program, window = self.start_and_show()
                self.wait_for(lambda: self.site_error(status), 20, "the site's own page")
                self.wait_for(lambda: len(self.panel_requests(since)) >= 2, 30, "a retry")
                times = [r["time"] for r in self.panel_requests(since)[:2]]
                self.assertGreaterEqual(times[1] - times[0], least)
                self.assertEqual({r["method"] for r in self.panel_requests(since)}, {"GET"})
                # Between two loads of it, the site's page is what shows.
                self.wait_for(lambda: self.site_error(status), 10, "the site's page still shown")
                self.world.screenshot(f"server-error-{status}")

                self.sites.set_fault(self.world.panel_host, None)
                doc = self.wait_for(self.live_panel, 30, "the panel back by itself")
                self.assert_channel_works(doc, window)
                self.assert_ended_cleanly_after(program)

    def test_a_server_error_is_loaded_again_at_once_when_the_window_comes_back(self):
        self.fail_panel("502", retry_after=120)
        _program, window = self.start_and_show()
        self.wait_for(lambda: self.site_error("502"), 20, "the site's own page")
        self.sites.set_fault(self.world.panel_host, None)
        asked = time.monotonic()
        self.assert_ended_cleanly(self.start_program(name="again"), 0)
        doc = self.wait_for(self.live_panel, 30, "the panel back")
        self.assertLess(time.monotonic() - asked, 8, "the retry waited for the site's two minutes")
        self.assert_channel_works(doc, window)

    def test_a_form_post_answered_with_a_server_error_is_not_sent_again(self):
        self.start_and_show()
        panel = self.panel_doc()
        panel.wait_event("load")
        self.fail_panel("503", retry_after=1)
        since = self.sites.mark()
        panel.eval("""(() => {
            const form = document.createElement("form");
            form.method = "post";
            form.action = "/panel";
            const field = document.createElement("input");
            field.name = "pedido";
            field.value = "1";
            form.append(field);
            document.body.append(form);
            setTimeout(() => form.submit(), 0);
        })()""")
        self.wait_for(lambda: self.site_error("503"), 20, "the site's answer to the post")
        time.sleep(7)  # past the schedule's first wait
        self.assertEqual([r["method"] for r in self.panel_requests(since)], ["POST"])
        self.assertIsNotNone(self.site_error("503"), "the site's answer stays shown")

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
