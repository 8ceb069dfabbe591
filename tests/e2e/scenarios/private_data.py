"""The sites' data (the cookie database with the panel's login, local storage, caches) is the
user's alone: its folders 0700, whether the program makes them or finds them left open."""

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


class PrivateData(Scenario):
    def folders(self):
        return [os.path.join(self.home.data, self.home.identifier),
                os.path.join(self.home.cache, self.home.identifier)]

    def run_panel(self):
        program, _window = self.start_and_show()
        self.panel_doc().wait_event("load")
        program.terminate()
        return program

    def test_new_folders_are_made_private_and_what_the_engine_adds_is_tightened_next_time(self):
        self.run_panel()
        for folder in self.folders():
            self.assertTrue(os.path.isdir(folder), folder)
            # Nobody else gets through the program's own folder, whatever the engine made in it.
            self.assertEqual(stat.S_IMODE(os.stat(folder).st_mode), 0o700, folder)
        # The login lives there.
        cookies = os.path.join(self.folders()[0], "webkit", "cookies.sqlite")
        self.assertTrue(os.path.exists(cookies))
        made = {folder: {path for path, _mode in open_to_others(folder)}
                for folder in self.folders()}
        self.run_panel()
        for folder in self.folders():
            left = [(path, mode) for path, mode in open_to_others(folder) if path in made[folder]]
            self.assertEqual(left, [], folder)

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

    def test_a_data_folder_that_is_a_link_is_made_private_where_it_leads(self):
        # The user moved the data to another disk and left a link; the login lands there.
        moved = os.path.join(self.home.home, "outro-disco", "pravela")
        os.makedirs(moved, mode=0o755)
        os.chmod(moved, 0o755)
        link = self.folders()[0]
        os.makedirs(os.path.dirname(link), exist_ok=True)
        os.symlink(moved, link)
        self.run_panel()
        self.assertTrue(os.path.islink(link), "the link is left as it is")
        self.assertTrue(os.path.exists(os.path.join(moved, "webkit", "cookies.sqlite")))
        # What the engine made in it meanwhile is tightened at the next start, as anywhere.
        self.assertEqual(stat.S_IMODE(os.stat(moved).st_mode), 0o700)
