"""The window of the answers kept for sites, from the tray menu: it lists each site and kind
with its answer; a changed answer is written at once and the open panel's permission query
agrees at its next call; a forgotten one makes the site ask again."""

import json
import os

from harness.scenario import Scenario
from scenarios.site_permissions import LOCATE, QUERY

TITLE = "Permissões dos sites"


class SiteSettings(Scenario):
    def file(self):
        return os.path.join(self.home.config, self.home.identifier, "site-permissions.json")

    def fresh_panel(self):
        """The panel loaded again: the engine keeps a document's first answer for the document's
        life, so a changed answer reaches the pages loaded after it."""
        panel = self.panel_doc()
        panel.eval("location.reload(); 1")
        panel = self.wait_for(lambda: (doc := self.panel_doc()) and doc.id != panel.id and doc,
                              20, "the panel loaded again")
        panel.wait_event("load")
        return panel

    def located(self):
        """A fresh panel document's location request, then its permission query."""
        panel = self.fresh_panel()
        panel.eval("window.located = null; (%s).then(function (r) { window.located = r; }); 1"
                   % LOCATE)
        located = self.wait_for(lambda: panel.eval("window.located"), 20, "the page's answer")
        return located, panel.eval(QUERY % "geolocation")

    def kept(self):
        with open(self.file(), encoding="utf-8") as f:
            return json.load(f)["sites"]

    def test_an_answer_changed_then_forgotten_reaches_the_open_panel(self):
        site = f"https://{self.world.panel_host}"
        os.makedirs(os.path.dirname(self.file()), exist_ok=True)
        with open(self.file(), "w", encoding="utf-8") as f:
            json.dump({"version": 1, "sites": {site: {"geolocation": "deny"}}}, f)
        program, _main = self.start_and_show()
        self.panel_doc().wait_event("load")
        self.assertEqual(self.located(), ("denied", "denied"))

        self.desktop.wait_tray_item("pravela").click("Permissões dos sites…")
        settings = self.screen.wait_window(program.pid, title=TITLE, timeout=10)
        settings.activate()
        self.world.screenshot("site-settings")

        # The keyboard alone: the focus starts at the answer, the next stop is "Esquecer".
        self.screen.press("Up")
        self.wait_for(lambda: self.kept().get(site) == {"geolocation": "allow"}, 10,
                      "the changed answer in the file")
        self.assertEqual(self.located(), ("allowed", "granted"))

        self.screen.press("Tab")
        self.screen.press("space")
        self.wait_for(lambda: site not in self.kept(), 10, "the forgotten answer")
        self.world.screenshot("site-settings-empty")
        self.assertEqual(self.fresh_panel().eval(QUERY % "geolocation"), "prompt")

        # A second click brings the one window forward rather than opening another.
        self.desktop.wait_tray_item("pravela").click("Permissões dos sites…")
        self.assertEqual(
            [w.title for w in self.screen.toplevels(program.pid) if w.title == TITLE], [TITLE])
        self.assertTrue(program.running())
