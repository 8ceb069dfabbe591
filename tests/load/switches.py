"""Panel <-> backoffice window switches driven from the pages, many in a row: each one completes
(no deadlock), and in the end exactly one of the two windows is on screen, with its page
visible and the other one's hidden."""

import statistics
import time

from harness.scenario import Scenario

from load.common import figure

SWITCHES = 1000
SWITCH_TIMEOUT = 10  # seconds; one switch takes well under one even on a busy machine
CHECK_EVERY = 100


class Switches(Scenario):
    def setUp(self):
        super().setUp()
        self.panel_url = f"https://{self.world.panel_host}/panel"
        self.backoffice_url = f"https://backoffice.{self.world.panel_host}/"

    def labelled(self, program, label):
        return self.wait_for(
            lambda: next((w for w in program.windows() if w.role() == label), None), 20,
            f"the window {label}")

    def shown_alone(self, shown, hidden):
        return shown.mapped() and not hidden.mapped()

    def assert_consistent(self, program, shown, hidden, shown_doc, hidden_doc, label):
        """One of the two on screen, its page visible, the other's hidden, and nothing else."""
        self.wait_for(lambda: shown_doc.eval("document.visibilityState") == "visible"
                      and hidden_doc.eval("document.visibilityState") == "hidden", 10,
                      f"the pages' visibility to follow their windows ({label} shown)")
        self.assertTrue(self.shown_alone(shown, hidden), f"only {label} on screen")
        self.assertEqual([w.role() for w in program.windows() if w.mapped()], [label])

    def test_a_thousand_switches_from_the_pages_end_in_a_consistent_state(self):
        program, main = self.start_and_show()
        panel = self.panel_doc()
        panel.wait_event("load")
        panel.click("#to-backoffice")
        office = self.sites.wait_doc(host=f"backoffice.{self.world.panel_host}", path="/",
                                     frame="top")
        office.wait_event("load")
        backoffice = self.labelled(program, "backoffice")
        self.wait_for(lambda: self.shown_alone(backoffice, main), SWITCH_TIMEOUT,
                      "the backoffice window alone on screen")
        since = self.sites.mark()

        # Most switches are link clicks (routed when the link is followed); every tenth is a
        # script navigation, routed when the response comes.
        ways = {
            "to main": (office, "#to-panel", self.panel_url, main, backoffice),
            "to backoffice": (panel, "#to-backoffice", self.backoffice_url, backoffice, main),
        }
        durations = []
        started = time.monotonic()
        for number in range(SWITCHES):
            direction = "to main" if number % 2 == 0 else "to backoffice"
            doc, link, address, target, source = ways[direction]
            begun = time.monotonic()
            if number % 10 == 9:
                doc.eval(f"location.href = {address!r}; null")
            else:
                doc.click(link)
            self.wait_for(lambda: self.shown_alone(target, source), SWITCH_TIMEOUT,
                          f"switch {number + 1} ({direction}) to complete")
            durations.append(time.monotonic() - begun)
            if (number + 1) % CHECK_EVERY == 0:
                shown_doc, hidden_doc = (panel, office) if target is main else (office, panel)
                label = "main" if target is main else "backoffice"
                self.assert_consistent(program, target, source, shown_doc, hidden_doc, label)
        total = time.monotonic() - started

        # An even number of switches from the backoffice window ends on it.
        time.sleep(1)
        self.assert_consistent(program, backoffice, main, office, panel, "backoffice")
        self.assertTrue(panel.live() and office.live(), "both pages lived through it")
        reloaded = [e for e in self.sites.events(since, "start") if e["frame"] == "top"]
        self.assertEqual(reloaded, [], "no page was loaded again")
        self.assertTrue(program.running())
        figure("switches",
               f"{SWITCHES} switches in {total:.1f} s; each: median "
               f"{statistics.median(durations) * 1000:.0f} ms, max {max(durations) * 1000:.0f} ms;"
               f" final state: backoffice shown, main hidden, pages visible/hidden accordingly")
