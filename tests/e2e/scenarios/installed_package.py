"""The Debian package installed on the machine (tests/packaging/installed_test.sh): the product
build runs from /usr/bin against the world's copy of its sites, finds its web-process extension
in the package's private library folder, takes pravela: links through the system-wide
registration the package's desktop entry made, and quits through the entry's "Sair" action."""

import json
import os

from scenarios.deep_links import DeepLinkScenario

ENTRIES = "/usr/share/applications"


class InstalledPackage(DeepLinkScenario):
    def test_the_installed_program_end_to_end(self):
        entry = os.path.join(ENTRIES, f"{self.world.identifier}.desktop")
        query = self.world.run_tool(self.home, ["xdg-mime", "query", "default",
                                                "x-scheme-handler/pravela"])
        self.assertEqual(query.stdout.strip(), os.path.basename(entry),
                         "installing the package registered the scheme")

        program, window = self.start_and_show("pravela://panel/p")
        doc = self.panel_doc(path="/panel/p")
        # The host channel's page object comes from the web-process extension: its presence says
        # the program found the extension where the package put it.
        self.assertEqual(doc.eval("typeof window.__pravelaHost.invoke"), "function")
        self.assertEqual(window.wm_class(), (self.world.identifier, self.world.identifier))

        done = self.world.run_tool(self.home, ["xdg-open", "pravela://panel/q"], timeout=60)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.panel_doc(path="/panel/q")
        self.assertTrue(program.running())

        window.move_resize(250, 160, 1000, 650)
        self.wait_for(lambda: window.size() == (1000, 650), 10, "the resize")
        self.desktop.wait_tray_item("pravela")
        self.assertEqual(set(self.launch_action(entry, "quit")), {0})
        self.assert_ended_cleanly(program, 0)
        placement = json.loads(self.home.placement())["main"]
        self.assertEqual((placement["width"], placement["height"]), (1000, 650))
