"""The sites' data (the cookie database with the panel's login, local storage, caches) is the
user's alone: its folders 0700, whether the program makes them or finds them left open, and
nothing else in a shared folder that the data folder links to is touched."""

import os
import stat

from harness.scenario import Scenario


def open_to_others(root):
    """Every path under `root` (itself included) that the group or others may use."""
    found = []
    for folder, folders, files in os.walk(root):
        for path in [folder] + [os.path.join(folder, name) for name in files]:
            mode = os.lstat(path).st_mode
            if not stat.S_ISLNK(mode) and mode & 0o077:
                found.append((os.path.relpath(path, root), oct(mode & 0o777)))
    return found


# Left by the program once what an older version left open has been tightened.
TIGHTENED_MARK = ".modos-privados"


class PrivateData(Scenario):
    def folders(self):
        return [os.path.join(self.home.data, self.home.identifier),
                os.path.join(self.home.cache, self.home.identifier)]

    def run_panel(self):
        program, _window = self.start_and_show()
        self.panel_doc().wait_event("load")
        # The older content is tightened off the UI thread; the mark says it is done.
        for folder in self.folders():
            mark = os.path.join(folder, TIGHTENED_MARK)
            self.wait_for(lambda mark=mark: os.path.exists(mark), what=mark)
        program.terminate()
        return program

    def test_new_folders_are_made_private_and_what_the_engine_adds_lies_behind_them(self):
        self.run_panel()
        self.run_panel()
        for folder in self.folders():
            self.assertTrue(os.path.isdir(folder), folder)
            # Nobody else gets through the program's own folder, whatever the engine made in it.
            for private in (folder, os.path.join(folder, "webkit")):
                self.assertEqual(stat.S_IMODE(os.stat(private).st_mode), 0o700, private)
        # The login lives there.
        cookies = os.path.join(self.folders()[0], "webkit", "cookies.sqlite")
        self.assertTrue(os.path.exists(cookies))

    def test_open_folders_left_by_an_older_version_are_tightened(self):
        for folder in self.folders():
            os.makedirs(os.path.join(folder, "webkit"), mode=0o755)
            os.chmod(folder, 0o755)
            old = os.path.join(folder, "webkit", "antigo.db")
            with open(old, "w", encoding="utf-8") as f:
                f.write("dados")
            os.chmod(old, 0o644)
        made = {folder: {path for path, _mode in open_to_others(folder)}
                for folder in self.folders()}
        self.run_panel()
        for folder in self.folders():
            left = [(path, mode) for path, mode in open_to_others(folder) if path in made[folder]]
            self.assertEqual(left, [], folder)
            with open(os.path.join(folder, "webkit", "antigo.db"), encoding="utf-8") as f:
                self.assertEqual(f.read(), "dados", "the old data is kept")

    def test_a_data_folder_linked_to_a_shared_folder_is_private_and_the_rest_keeps_its_modes(self):
        # The user moved the data to a team share and left a link; the login lands there.
        moved = os.path.join(self.home.home, "equipe", "pravela")
        os.makedirs(os.path.join(moved, "planilhas"))
        foreign = {os.path.join(moved, "planilhas"): 0o775,
                   os.path.join(moved, "planilhas", "contas.ods"): 0o664,
                   os.path.join(moved, "leia-me.txt"): 0o664}
        for path, mode in foreign.items():
            if not os.path.isdir(path):
                with open(path, "w", encoding="utf-8") as f:
                    f.write("da equipe")
            os.chmod(path, mode)
        os.chmod(moved, 0o2775)
        link = self.folders()[0]
        os.makedirs(os.path.dirname(link), exist_ok=True)
        os.symlink(moved, link)
        self.run_panel()
        self.assertTrue(os.path.islink(link), "the link is left as it is")
        self.assertTrue(os.path.exists(os.path.join(moved, "webkit", "cookies.sqlite")))
        self.assertEqual(stat.S_IMODE(os.stat(moved).st_mode), 0o2700)
        # (the engine's folder takes the shared folder's set-group-ID bit, as any new folder)
        self.assertEqual(os.stat(os.path.join(moved, "webkit")).st_mode & 0o777, 0o700)
        self.assertEqual({path: stat.S_IMODE(os.stat(path).st_mode) for path in foreign},
                         foreign, "the team's files keep their modes")
