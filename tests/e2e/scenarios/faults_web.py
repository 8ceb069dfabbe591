"""Faults on the web side: the panel site down or answering 500 (the window stays, and the panel
comes back with a deep link once the site is up), the web process of the main view killed (the
panel loads again and its channel works), and a download whose folder cannot be written or
whose disk is full (no notification, nothing left behind, and the next download works)."""

import os
import signal
import subprocess
import time

from harness.procs import cmdline, table
from harness.scenario import Scenario
from harness.sites import PageError
from scenarios import bridge
from scenarios.bridge import dotted

BIG_DOWNLOAD = "/_e2e/download/file?name=grande.bin&size=1048576"
DONE = ("Download concluído", "O arquivo está na pasta Downloads.")
CRASH_RELOAD_GAP = 10  # seconds the program waits between two reloads of a crashed page


def descendants(pid):
    """PIDs of every process below `pid` (the web processes run under the sandbox's own)."""
    children = {}
    for child, (parent, _group) in table().items():
        children.setdefault(parent, []).append(child)
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def web_processes(program):
    return [pid for pid in descendants(program.pid)
            if os.path.basename(cmdline(pid).split(" ")[0]) == "WebKitWebProcess"]


class PanelSiteFaults(Scenario):
    def test_a_panel_that_is_down_or_fails_leaves_the_window_up_and_a_deep_link_recovers(self):
        host = self.world.panel_host
        for mode in ("drop", "500"):
            with self.subTest(panel=mode):
                for earlier in self.programs:  # a failed round leaves nothing running
                    earlier.stop()
                self.sites.set_fault(host, mode)
                self.addCleanup(self.sites.set_fault, host, None)
                since = self.sites.mark()
                program, window = self.start_and_show()
                self.wait_for(lambda: self.sites.requests(since, host=host, path="/panel"), 20,
                              "the panel asked for")
                if mode == "500":
                    failed = self.panel_doc()
                    failed.wait_event("load")
                    self.assertEqual(failed.eval("document.title"), "Erro 500")
                else:
                    time.sleep(3)  # the engine's own error page; nothing of the site to wait for
                    self.assertEqual(self.sites.docs(live=True, host=host), [])
                self.world.screenshot(f"panel-{mode}")
                self.assertTrue(window.visible())
                self.assertTrue(program.running())

                self.sites.set_fault(host, None)
                link = self.start_program("pravela://panel", name=f"deep-link-{mode}")
                self.assert_ended_cleanly(link, 0)
                doc = self.wait_for(self._recovered, 30, "the panel back")
                plain = window.icons()
                self.assertIsNone(doc.eval("navigator.setAppBadge(7)"))
                self.wait_for(lambda: dotted(window.icons(), plain), 10,
                              "the dot: the channel works")
                self.assertEqual(program.terminate(), 128 + signal.SIGTERM)
                self.assertEqual(program.leftovers(), [], "processes the program left running")

    def _recovered(self):
        """The live panel document that is the sample panel itself, not the failure page."""
        for record in self.sites.docs(live=True, host=self.world.panel_host, path="/panel",
                                      frame="top"):
            doc = self.sites.doc(record["doc"])
            try:
                if doc.events("load") and doc.eval("document.title") != "Erro 500":
                    return doc
            except PageError:
                continue  # replaced while asked: the window's own retry can beat the deep link
        return None


class WebProcessKilled(Scenario):
    def kill_and_wait_back(self, program, doc, timeout):
        """Kills the web processes showing `doc`; returns the panel loaded again."""
        killed = web_processes(program)
        self.assertTrue(killed, "the main view's web process")
        for pid in killed:
            os.kill(pid, signal.SIGKILL)
        # The killed page's record can still read as live for a moment after its process died:
        # the page that came back is the one a new web process shows.
        self.wait_for(lambda: set(web_processes(program)) - set(killed), timeout,
                      "a new web process")
        back = self.wait_for(lambda: next(
            (self.sites.doc(d["doc"]) for d in self.sites.docs(
                live=True, host=self.world.panel_host, path="/panel", frame="top")
             if d["doc"] != doc.id), None), timeout, "the panel loaded again")
        back.wait_event("load")
        self.assertTrue(set(web_processes(program)) - set(killed), "a new web process")
        return back

    def test_a_killed_web_process_brings_the_panel_back_with_its_channel(self):
        program, window, doc = self.start_on()
        plain = window.icons()

        back = self.kill_and_wait_back(program, doc, 30)
        self.assertIsNone(back.eval("navigator.setAppBadge(2)"))
        self.wait_for(lambda: dotted(window.icons(), plain), 10, "the dot")
        show = bridge.Notifications.SHOW % ("'depois da falha'", "'b'")
        self.assertEqual(back.eval(show, timeout=20), "show")
        self.assertEqual([n["summary"] for n in self.desktop.wait_notifications(1)],
                         ["depois da falha"])

        # Killed again: back all the same (a dead page keeps showing its last picture).
        again = self.kill_and_wait_back(program, back, 40)
        self.assertIsNone(again.eval("navigator.setAppBadge(3)"))

        # Killed at once after that reload: back only a gap after it, so that a page that kills
        # its process at every load is not reloaded in a loop. The times are those at which each
        # reloaded panel reported in; the slack is for a new web process that starts slower the
        # second time.
        third = self.kill_and_wait_back(program, again, 40)
        gap = third.record["opened"] - again.record["opened"]
        self.assertGreaterEqual(gap, CRASH_RELOAD_GAP - 2, "reloaded before the gap was over")
        self.assertIsNone(third.eval("navigator.setAppBadge(4)"))
        self.assertTrue(program.running())


class DownloadFaults(Scenario):
    def mount(self, *arguments):
        """Mounts over the user's Downloads folder, unmounted at the end of the test."""
        folder = self.home.downloads
        os.makedirs(folder, exist_ok=True)
        subprocess.run(["mount", *arguments, folder], check=True)
        self.addCleanup(subprocess.run, ["umount", "--lazy", folder], check=True)

    def read_only(self):
        self.mount("--bind", self.home.downloads)
        subprocess.run(["mount", "-o", "remount,bind,ro", self.home.downloads], check=True)

    def small_disk(self):
        self.mount("-t", "tmpfs", "-o", "size=256k,mode=0755", "pequeno")

    def test_a_download_that_cannot_be_written_leaves_nothing_and_the_next_one_works(self):
        # The same download into a folder that can take it is saved and announced: the faults
        # alone make the difference.
        cases = (("writable folder", None, ["grande.bin"]),
                 ("read-only folder", self.read_only, []),
                 ("full disk", self.small_disk, []))
        for name, prepare, saved in cases:
            with self.subTest(name):
                for earlier in self.programs:  # a failed round leaves nothing running
                    earlier.stop()
                self.home = self.world.new_home(name)
                if prepare is not None:
                    prepare()
                program, main, panel = self.start_on()
                panel.navigate(f"https://{self.world.panel_host}/panel/downloads")
                page = self.panel_doc(path="/panel/downloads")
                page.wait_event("load")

                since = self.sites.mark()
                page.eval(f"""(() => {{ const a = document.createElement('a');
                    a.href = '{BIG_DOWNLOAD}'; document.body.append(a); a.click(); }})()""")
                # Asked for; a download refused early breaks the connection before the server
                # has sent it all, so "served" is not to be waited for.
                self.wait_for(lambda: self.sites.requests(since, harness=True,
                                                          path="/_e2e/download/file"),
                              15, "the download asked for")
                if saved:
                    self.desktop.wait_notifications(1, timeout=15)
                else:
                    time.sleep(3)
                self.assertEqual([(n["summary"], n["body"]) for n in self.desktop.notifications()],
                                 [DONE] * len(saved), "a notification only for a saved file")
                self.assertEqual(os.listdir(self.home.downloads), saved, "nothing else left")
                self.assertTrue(page.live(), "the page stays")
                self.desktop.reset()

                if name == "read-only folder":
                    subprocess.run(["mount", "-o", "remount,bind,rw", self.home.downloads],
                                   check=True)
                self.click_element(main, page, "#dl-attachment")
                notes = self.desktop.wait_notifications(1, timeout=15)
                self.assertEqual([(n["summary"], n["body"]) for n in notes], [DONE])
                self.assertEqual(sorted(os.listdir(self.home.downloads)),
                                 sorted(saved + ["relatorio.csv"]))
                self.assertEqual(os.path.getsize(os.path.join(self.home.downloads,
                                                              "relatorio.csv")), 2048)
                self.desktop.reset()
                program.terminate()
                self.assertEqual(program.leftovers(), [], "processes the program left running")
