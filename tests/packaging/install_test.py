#!/usr/bin/python3
"""`cmake --install` puts both builds side by side, each as its own application: program,
desktop entry, AppStream metadata, hicolor icons, manual page; and one web-process extension
where the programs look for it. The desktop entries and the metadata pass their validators.

    install_test.py --build BUILD --identifier ID --sample-identifier ID --version X.Y.Z
"""

import argparse
import configparser
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

ARGS = None
ICON_SIZES = ["16x16", "24x24", "32x32", "48x48", "64x64", "128x128", "256x256", "128x128@2"]
EXTENSION = "lib/pravela-desktop/pravela-web-extension/libpravela-web-extension.so"


def panel_host(identifier):
    """The panel host an identifier was made from (c.b.a.desktop -> a.b.c)."""
    return ".".join(reversed(identifier.split(".")[:-1]))


def description(identifier):
    return (f"O app de desktop da Pravela: o painel de {panel_host(identifier)} numa janela "
            "própria")


def flavours():
    """(identifier, executable) of the two builds."""
    return [(ARGS.identifier, "pravela-desktop"),
            (ARGS.sample_identifier, "pravela-desktop-sample")]


def object_path(identifier):
    return "/" + identifier.replace(".", "/").replace("-", "_")


def read_desktop_entry(path):
    entry = configparser.ConfigParser(interpolation=None, delimiters=("=",))
    entry.optionxform = str
    with open(path, encoding="utf-8") as f:
        entry.read_file(f)
    return entry


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", head[16:24])


def run(argv):
    return subprocess.run(argv, capture_output=True, text=True)


def check_desktop_entry(test, path, identifier, executable, description):
    """What every installed or packaged desktop entry must say; shared with deb_test.py."""
    done = run(["desktop-file-validate", path])
    test.assertEqual((done.returncode, done.stdout + done.stderr), (0, ""),
                     f"desktop-file-validate {path}")
    entry = read_desktop_entry(path)
    main = entry["Desktop Entry"]
    test.assertEqual(main["Exec"], f"{executable} %u")
    test.assertEqual(main["MimeType"], "x-scheme-handler/pravela;")
    test.assertEqual(main["StartupWMClass"], identifier)
    test.assertEqual(main["Icon"], identifier)
    test.assertEqual(main["Comment"], description)
    test.assertEqual(main["Actions"], "site-settings;quit;")
    # The actions ask the running instance on the bus; they never run the program, which would
    # start one when none runs.
    for action, name, method in (("quit", "Sair", "Quit"),
                                 ("site-settings", "Permissões dos sites…", "SiteSettings")):
        with test.subTest(action=action):
            found = entry[f"Desktop Action {action}"]
            test.assertEqual(found["Name"], name)
            test.assertEqual(found["Exec"].split(),
                             ["gdbus", "call", "--session", "--dest", identifier, "--object-path",
                              object_path(identifier), "--method",
                              f"pravela.shell.SecondLaunch.{method}"])


def check_metainfo(test, path, identifier, executable, description):
    done = run(["appstreamcli", "validate", "--no-net", "--pedantic", path])
    test.assertEqual(done.returncode, 0,
                     f"appstreamcli validate {path}\n{done.stdout}{done.stderr}")
    root = ElementTree.parse(path).getroot()
    test.assertEqual(root.findtext("id"), identifier)
    test.assertEqual(root.find("launchable").text, f"{identifier}.desktop")
    test.assertEqual(root.findtext("description/p").strip(), description)
    [release] = root.findall("releases/release")
    test.assertEqual(release.get("version"), ARGS.version)
    test.assertRegex(release.get("date"), r"^\d{4}-\d\d-\d\d$")
    test.assertEqual(sorted((p.tag, p.text) for p in root.find("provides")),
                     [("binary", executable), ("mediatype", "x-scheme-handler/pravela")])


class InstallTree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = tempfile.mkdtemp(prefix="pravela-install-")
        done = run(["cmake", "--install", ARGS.build, "--prefix", cls.prefix])
        if done.returncode != 0:
            raise AssertionError(f"cmake --install failed:\n{done.stdout}{done.stderr}")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.prefix, ignore_errors=True)

    def path(self, *parts):
        return os.path.join(self.prefix, *parts)

    def test_each_build_is_its_own_application(self):
        for identifier, executable in flavours():
            with self.subTest(identifier):
                program = self.path("bin", executable)
                self.assertTrue(os.access(program, os.X_OK), program)
                check_desktop_entry(self, self.path("share/applications", f"{identifier}.desktop"),
                                    identifier, executable, description(identifier))
                check_metainfo(self, self.path("share/metainfo", f"{identifier}.metainfo.xml"),
                               identifier, executable, description(identifier))
                for size in ICON_SIZES:
                    icon = self.path("share/icons/hicolor", size, "apps", f"{identifier}.png")
                    side = int(size.split("x")[0]) * (2 if size.endswith("@2") else 1)
                    self.assertEqual(png_size(icon), (side, side), icon)
                self.assertTrue(os.path.isfile(self.path("share/man/man1", f"{executable}.1.gz")))

    def test_the_extension_lies_where_the_programs_look(self):
        # find_extension_dir: <bin>/../lib/pravela-desktop/pravela-web-extension/
        self.assertTrue(os.path.isfile(self.path(EXTENSION)))

    def test_appstream_sees_a_consistent_tree(self):
        done = run(["appstreamcli", "validate-tree", "--no-net", self.prefix])
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)


def parse_arguments():
    """The build's facts both packaging tests take, and what is left for unittest."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--identifier", required=True)
    parser.add_argument("--sample-identifier", required=True)
    parser.add_argument("--version", required=True)
    return parser.parse_known_args()


def main():
    global ARGS
    ARGS, rest = parse_arguments()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
