#!/usr/bin/python3
"""The Debian package built by CPack: its control fields, what it holds (the product build and
the web-process extension, never the sample build), lintian with no error or warning, and the
desktop entry and metadata inside it under their validators.

    deb_test.py --build BUILD --identifier ID --sample-identifier ID --version X.Y.Z

Leaves the package in BUILD/package/ for the test that installs it.
"""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import install_test  # noqa: E402

ARGS = None
PACKAGE = "pravela-desktop"


def run(argv, **kwargs):
    return subprocess.run(argv, capture_output=True, text=True, **kwargs)


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        folder = os.path.join(ARGS.build, "package")
        for old in glob.glob(os.path.join(folder, "*.deb")):
            os.remove(old)
        config = os.path.join(ARGS.build, "CPackConfig.cmake")
        done = run(["cpack", "-G", "DEB", "--config", config], cwd=ARGS.build)
        if done.returncode != 0:
            raise AssertionError(f"cpack failed:\n{done.stdout}{done.stderr}")
        cls.deb = os.path.join(folder, f"{PACKAGE}_{ARGS.version}_amd64.deb")
        if not os.path.isfile(cls.deb):
            raise AssertionError(f"no {cls.deb}; cpack made {os.listdir(folder)}")
        cls.root = tempfile.mkdtemp(prefix="pravela-deb-")
        subprocess.run(["dpkg-deb", "-x", cls.deb, cls.root], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root, ignore_errors=True)

    def field(self, name):
        return run(["dpkg-deb", "-f", self.deb, name]).stdout.strip()

    def test_control_fields(self):
        host = install_test.panel_host(ARGS.identifier)
        self.assertEqual(self.field("Package"), PACKAGE)
        self.assertEqual(self.field("Version"), ARGS.version)
        self.assertRegex(self.field("Maintainer"), r"^Pravela <[^<>@\s]+@[^<>@\s]+>$")
        self.assertEqual(self.field("Description").splitlines()[0],
                         install_test.description(ARGS.identifier))
        self.assertEqual(self.field("Homepage"), f"https://{host}")
        with open(os.path.join(self.root, "usr/share/doc", PACKAGE, "copyright"),
                  encoding="utf-8") as f:
            self.assertIn(f"Source: https://{host}\n", f.read())
        depends = [d.strip().split(" ")[0] for d in self.field("Depends").split(",")]
        # Computed from the linked libraries, plus what runs beside the program.
        for needed in ("libwebkit2gtk-4.1-0", "libgtk-3-0", "libicu72", "libdbusmenu-glib4",
                       "bubblewrap", "xdg-dbus-proxy", "libglib2.0-bin"):
            self.assertIn(needed, depends)
        recommends = [d.strip() for d in self.field("Recommends").split(",")]
        self.assertEqual(recommends, ["hunspell-pt-br", "hunspell-en-us"], "the dictionaries")

    def test_the_product_build_and_its_extension_nothing_else(self):
        listing = run(["dpkg-deb", "-c", self.deb]).stdout
        files = sorted(line.split()[-1].lstrip(".") for line in listing.splitlines()
                       if not line.startswith("d"))
        self.assertIn("/usr/bin/pravela-desktop", files)
        self.assertIn("/usr/" + install_test.EXTENSION, files)
        self.assertIn(f"/usr/share/applications/{ARGS.identifier}.desktop", files)
        self.assertIn(f"/usr/share/doc/{PACKAGE}/copyright", files)
        self.assertEqual([f for f in files if "sample" in f or ARGS.sample_identifier in f], [])
        self.assertEqual([f for f in files if not f.startswith("/usr/")], [])

    def test_lintian_reports_no_error_or_warning(self):
        # Info and pedantic tags are shown in the output but do not fail the test.
        done = run(["lintian", "--fail-on", "error,warning", "--display-info", "--pedantic",
                    "--tag-display-limit", "0", self.deb])
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

    def test_desktop_entry_and_metadata_validate(self):
        description = install_test.description(ARGS.identifier)
        share = os.path.join(self.root, "usr/share")
        install_test.check_desktop_entry(
            self, os.path.join(share, "applications", f"{ARGS.identifier}.desktop"),
            ARGS.identifier, PACKAGE, description)
        install_test.check_metainfo(
            self, os.path.join(share, "metainfo", f"{ARGS.identifier}.metainfo.xml"),
            ARGS.identifier, PACKAGE, description)
        done = run(["appstreamcli", "validate-tree", "--no-net", os.path.join(self.root, "usr")])
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)


def main():
    global ARGS
    ARGS, rest = install_test.parse_arguments()
    ARGS.build = os.path.abspath(ARGS.build)
    install_test.ARGS = ARGS
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
