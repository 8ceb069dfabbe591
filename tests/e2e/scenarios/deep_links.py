"""pravela: links from start to the running instance, and the desktop entry that carries them:
a deep link chooses the first page, a second launch always exits 0 and only a lone deep link
navigates, xdg-open reaches the program through the installed desktop entry (running or not),
and the entry's "Sair" action ends a running instance as the tray's "Sair" does.

Needs run.py --install-from BUILD (the desktop entry comes from `cmake --install`)."""

import json
import os
import shutil
import sys

from harness.scenario import Scenario

LAUNCH_ACTION = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                             "harness", "launch_action.py")


class DeepLinkScenario(Scenario):
    def panel_url(self, path="/panel"):
        return f"https://{self.world.panel_host}{path}"

    def top_requests(self, since, path):
        return [r for r in self.sites.requests(since, host=self.world.panel_host, path=path)
                if r.get("sec-fetch-dest") in (None, "document")]

    def install_desktop_entry(self):
        """The installed tree's desktop entry in this user's XDG data folder, registered as the
        handler of pravela: links with the README's `xdg-mime default`; the installed programs
        on PATH, as they would be under /usr/bin."""
        prefix = self.world.installed_tree()
        self.home.bin_dirs.insert(0, os.path.join(prefix, "bin"))
        name = f"{self.world.identifier}.desktop"
        entry = os.path.join(self.home.data, "applications", name)
        shutil.copy(os.path.join(prefix, "share", "applications", name), entry)
        done = self.world.run_tool(self.home, ["xdg-mime", "default", name,
                                               "x-scheme-handler/pravela"])
        self.assertEqual(done.returncode, 0, done.stderr)
        query = self.world.run_tool(self.home, ["xdg-mime", "query", "default",
                                                "x-scheme-handler/pravela"])
        self.assertEqual(query.stdout.strip(), name)
        return entry

    def launch_action(self, entry, action):
        """The exit statuses of what the desktop's launcher started for the action."""
        done = self.world.run_tool(self.home, [sys.executable, LAUNCH_ACTION, entry, action])
        self.assertEqual(done.returncode, 0, done.stderr)
        # What the action ran shares the output: the statuses are the last line.
        return json.loads(done.stdout.splitlines()[-1])

    def identifier_owned(self):
        done = self.world.run_tool(self.home, [
            "gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
            "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner",
            self.world.identifier])
        self.assertEqual(done.returncode, 0, done.stderr)
        return "true" in done.stdout

    def program_processes(self):
        """PIDs of the world's processes running any copy of the sample program."""
        name = os.path.basename(self.world.program_path)
        found = []
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    if os.path.basename(os.readlink(f"/proc/{entry}/exe")) == name:
                        found.append(int(entry))
                except OSError:
                    pass
        return found


class StartWithALink(DeepLinkScenario):
    def test_a_deep_link_is_the_first_page(self):
        _program, window = self.start_and_show("pravela://panel/a")
        doc = self.panel_doc(path="/panel/a")
        self.assertEqual(doc.href, self.panel_url("/panel/a"))
        self.assertTrue(window.visible())
        starts = self.sites.events(self.since, "start", host=self.world.panel_host, frame="top")
        self.assertEqual([e["href"] for e in starts], [self.panel_url("/panel/a")],
                         "the panel itself is not loaded first")

    def test_a_link_leading_nowhere_or_extra_arguments_open_the_panel(self):
        cases = (
            ("host in capitals", "pravela://PANEL/a"),
            ("a port", "pravela://panel:8080/a"),
            ("a user name", "pravela://user@panel/a"),
            ("a backslash climb", "pravela://panel/..\\x"),
            ("another scheme", self.panel_url("/panel/a")),
            ("a second argument", "pravela://panel/a", "extra"),
        )
        for name, *args in cases:
            with self.subTest(name):
                since = self.sites.mark()
                program, _window = self.start_and_show(*args)
                doc = self.sites.wait_doc(host=self.world.panel_host, frame="top")
                self.assertEqual(doc.href, self.panel_url())
                self.assertEqual(self.top_requests(since, "/panel/a"), [])
                program.terminate()
                self.assertEqual(program.leftovers(), [])


class SecondLaunch(DeepLinkScenario):
    def test_every_second_launch_exits_0_and_only_a_lone_deep_link_navigates(self):
        first, window = self.start_and_show()
        self.panel_doc().wait_event("load")
        launches = (
            ("pravela://panel/b",),
            (),
            ("pravela://panel/c", "extra"),
            ("pravela://elsewhere/d",),
            ("pravela://panel/..\\e",),
            ("--quit",),
            ("pravela://panel/z",),
        )
        for args in launches:
            with self.subTest(args=args):
                second = self.start_program(*args, name=f"second-{len(self.programs)}")
                self.assert_ended_cleanly(second, 0)
                self.assertTrue(first.running())
        # Launches are handled in order: by the time the last link has loaded, every one before
        # it has been handled.
        self.panel_doc(path="/panel/z")
        loaded = [e["href"] for e in self.sites.events(self.since, "start",
                                                       host=self.world.panel_host, frame="top")]
        self.assertEqual(loaded[1:], [self.panel_url("/panel/b"), self.panel_url("/panel/z")])
        self.assertTrue(window.visible())
        self.assertEqual([w.title for w in first.windows() if w.mapped()], ["Pravela"])


class DesktopEntry(DeepLinkScenario):
    def test_xdg_open_reaches_the_running_instance(self):
        self.install_desktop_entry()
        program, window = self.start_and_show()
        self.panel_doc().wait_event("load")
        window.close()
        self.wait_for(lambda: not window.mapped(), 10, "the window to hide")
        done = self.world.run_tool(self.home, ["xdg-open", "pravela://panel/x?y=1#z"], timeout=60)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        doc = self.panel_doc(path="/panel/x")
        self.assertEqual(doc.href, self.panel_url("/panel/x?y=1"))
        self.wait_for(window.visible, 10, "the main window to come back")
        self.assertTrue(program.running())
        self.assertEqual(len(self.program_processes()), 1, "no second instance")

    def test_xdg_open_starts_the_program_when_none_runs(self):
        self.install_desktop_entry()
        opener = self.world.program(self.home, ["pravela://panel/y"], "xdg-open")
        opener.path = shutil.which("xdg-open")
        self.programs.append(opener.start())
        window = self.screen.wait_window(title="Pravela", mapped=True, timeout=self.START_TIMEOUT)
        doc = self.panel_doc(path="/panel/y")
        self.assertEqual(doc.href, self.panel_url("/panel/y"))
        installed = os.path.join(self.world.installed_tree(), "bin",
                                 os.path.basename(self.world.program_path))
        self.assertEqual(os.readlink(f"/proc/{window.pid()}/exe"), installed)
        # The class the entry's StartupWMClass names, so taskbars pair window and entry.
        self.assertEqual(window.wm_class(), (self.world.identifier, self.world.identifier))

    def test_the_sair_action_ends_the_running_instance_with_its_placement(self):
        entry = self.install_desktop_entry()
        for state in ("shown", "hidden"):
            with self.subTest(state=state):
                program, window = self.start_and_show()
                window.move_resize(230, 140, 1100, 700)
                self.wait_for(lambda: (window.outer_position(), window.size())
                              == ((230, 140), (1100, 700)), 10, "the move")
                if state == "hidden":
                    window.close()
                    self.wait_for(lambda: not window.mapped(), 10, "the window to hide")
                self.desktop.wait_tray_item("pravela")
                statuses = self.launch_action(entry, "quit")
                self.assertTrue(statuses, "the action ran a command")
                self.assertEqual(set(statuses), {0})
                self.assert_ended_cleanly(program, 0)
                self.wait_for(lambda: not self.desktop.tray_items(), 10, "the tray icon to go")
                placement = json.loads(self.home.placement())["main"]
                self.assertEqual((placement["width"], placement["height"]), (1100, 700))
                self.assertNotEqual((placement["x"], placement["y"]), (0, 0))
                os.remove(self.home.placement_path)

    def test_the_sair_action_starts_nothing_when_none_runs(self):
        entry = self.install_desktop_entry()
        statuses = self.launch_action(entry, "quit")
        self.assertNotEqual(statuses, [], "the action ran a command")
        self.assertNotEqual(statuses[-1], 0, "with no instance the request fails")
        self.assertEqual(self.program_processes(), [])
        self.assertFalse(self.identifier_owned())
        self.assertEqual(self.screen.toplevels(), [], "no window")
        self.assertEqual(self.desktop.tray_items(), [])
