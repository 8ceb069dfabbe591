#!/usr/bin/python3
"""The Windows installer run silently under Wine, in a throwaway copy of the build's Wine
prefix: the installed files, the Start-menu shortcut, the scheme registration exactly as
packaging/windows/README.md documents it and the entry of the installed-programs list; then the
uninstaller, which must take all of it away. Without the WebView2 runtime a silent install
stops with status 2 and installs nothing. Also: the executable carries the manifest of
packaging/windows/ byte for byte, it ships without its debug information, which stays beside the
build in the file it names, and the installer asks for no administrator rights.

    windows_installer_test.py --installer SETUP.exe --program pravela-desktop.exe \
        --symbols pravela-desktop.debug \
        --prefix BUILD/wine-prefix --wine-run tools/windows/wine-run.sh \
        --readme packaging/windows/README.md --manifest packaging/windows/pravela-desktop.manifest \
        --identifier br.com.pravela.desktop
"""

import argparse
import getpass
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

ARGS = None
INSTALL_FOLDER = r"AppData\Local\Programs\Pravela"
README_FOLDER = r"C:\Users\ana\AppData\Local\Programs\Pravela"
INSTALLED_FILES = {"pravela-desktop.exe", "WebView2Loader.dll", "uninstall.exe"}
# Where the WebView2 runtime registers its version for the current user.
RUNTIME_KEY = r"HKCU\Software\Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"


# -- .reg files ------------------------------------------------------------------------------
def _unescape(text):
    return re.sub(r"\\(.)", r"\1", text)


def parse_reg(text):
    """{key: {value name ("" for the default): data}} of the string values of a .reg text;
    keys written with no values (the parents Wine lists) are left out."""
    keys = {}
    key = None
    for line in text.splitlines():
        line = line.strip()
        header = re.fullmatch(r"\[(-?)(.+)\]", line)
        if header:
            key = header.group(2)
            continue
        value = re.fullmatch(r'(@|"((?:[^"\\]|\\.)*)")="((?:[^"\\]|\\.)*)"', line)
        if value and key:
            name = "" if value.group(1) == "@" else _unescape(value.group(2))
            keys.setdefault(key, {})[name] = _unescape(value.group(3))
    return keys


def documented_registration(readme, install_folder):
    """The README's first .reg block, for a program installed in install_folder."""
    block = re.search(r"```reg\n(.*?)```", readme, re.S).group(1)
    keys = parse_reg(block)
    return {key: {name: data.replace(README_FOLDER, install_folder)
                  for name, data in values.items()} for key, values in keys.items()}


# -- shortcuts ---------------------------------------------------------------------------------
def shortcut_target(data):
    """The local path a shell link points at (its LinkInfo's LocalBasePath)."""
    (flags,) = struct.unpack_from("<I", data, 0x14)
    offset = 0x4C
    if flags & 0x1:  # HasLinkTargetIDList
        offset += 2 + struct.unpack_from("<H", data, offset)[0]
    if not flags & 0x2:  # HasLinkInfo
        return None
    base_path_offset = struct.unpack_from("<I", data, offset + 16)[0]
    return data[offset + base_path_offset:].split(b"\0", 1)[0].decode("latin-1")


def section_names(path):
    """The names of a PE file's sections, as objdump lists them."""
    listing = subprocess.run(["x86_64-w64-mingw32-objdump", "-h", path], check=True,
                             capture_output=True, text=True).stdout
    return [match.group(1) for match in re.finditer(r"^\s*\d+\s+(\S+)", listing, re.M)]


class WindowsInstaller(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="installer-test.")
        cls.prefix = os.path.join(cls.work, "prefix")
        if os.path.isdir(ARGS.prefix):
            shutil.copytree(ARGS.prefix, cls.prefix, symlinks=True)
        cls.env = dict(os.environ, WINEPREFIX=cls.prefix, WINEDEBUG="-all")
        user_folder = os.path.join(cls.prefix, "drive_c", "users", getpass.getuser())
        cls.folder = os.path.join(user_folder, *INSTALL_FOLDER.split("\\"))
        cls.windows_folder = "C:\\users\\" + getpass.getuser() + "\\" + INSTALL_FOLDER
        cls.shortcut = os.path.join(user_folder, "AppData", "Roaming", "Microsoft", "Windows",
                                    "Start Menu", "Programs", "Pravela.lnk")

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["wineserver", "-k"], env=cls.env, check=False)
        shutil.rmtree(cls.work, ignore_errors=True)

    def wine(self, *command):
        """Runs a Windows program and waits until every process it started has ended (an NSIS
        uninstaller goes on from a copy of itself in the temporary folder)."""
        result = subprocess.run([ARGS.wine_run, self.prefix, "--", *command], env=self.env,
                                capture_output=True, text=True, check=False)
        subprocess.run(["wineserver", "-w"], env=self.env, check=True)
        return result

    def registry(self, key):
        """The key and everything below it as {key: {name: data}}; None when it is missing."""
        exported = os.path.join(self.work, "export.reg")
        if os.path.exists(exported):
            os.remove(exported)
        result = self.wine("reg", "export", key, exported)
        if result.returncode != 0:
            return None
        with open(exported, "rb") as file:
            data = file.read()
        text = data.decode("utf-16") if data[:2] == b"\xff\xfe" else data.decode("utf-8")
        return parse_reg(text)

    def set_runtime_version(self, version):
        """Registers a WebView2 runtime of that version, or none when version is None."""
        if version is None:
            self.wine("reg", "delete", RUNTIME_KEY, "/f")
        else:
            result = self.wine("reg", "add", RUNTIME_KEY, "/v", "pv", "/d", version, "/f")
            self.assertEqual(result.returncode, 0, result.stderr)

    def test_without_webview2_runtime_installs_nothing(self):
        for name, version in [("no runtime", None), ("uninstalled runtime", "0.0.0.0")]:
            with self.subTest(name):
                self.set_runtime_version(version)
                result = self.wine(ARGS.installer, "/S")
                self.assertEqual(result.returncode, 2)
                self.assertFalse(os.path.exists(self.folder))
                self.assertIsNone(self.registry(r"HKCU\Software\Classes\pravela"))
        self.set_runtime_version(None)

    def test_install_then_uninstall(self):
        self.set_runtime_version("131.0.2903.112")
        self.addCleanup(self.set_runtime_version, None)
        result = self.wine(ARGS.installer, "/S")
        self.assertEqual(result.returncode, 0, result.stderr)

        with self.subTest("files"):
            self.assertEqual(set(os.listdir(self.folder)), INSTALLED_FILES)
            with open(ARGS.program, "rb") as built, \
                    open(os.path.join(self.folder, "pravela-desktop.exe"), "rb") as installed:
                self.assertEqual(built.read(), installed.read())

        exe = self.windows_folder + "\\pravela-desktop.exe"
        with self.subTest("shortcut"):
            with open(self.shortcut, "rb") as file:
                self.assertEqual(shortcut_target(file.read()).lower(), exe.lower())

        with self.subTest("scheme registration"):
            with open(ARGS.readme, encoding="utf-8") as file:
                expected = documented_registration(file.read(), self.windows_folder)
            self.assertEqual(self.registry(r"HKCU\Software\Classes\pravela"), expected)

        uninstall_key = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + \
            ARGS.identifier
        with self.subTest("installed-programs entry"):
            entry = self.registry(uninstall_key)
            self.assertIsNotNone(entry)
            values = entry["HKEY_CURRENT_USER" + uninstall_key[4:]]
            self.assertEqual(values["UninstallString"],
                             '"' + self.windows_folder + '\\uninstall.exe"')
            self.assertEqual(values["DisplayName"], "Pravela")

        # "Iniciar com o sistema" turned on, beside another program's value.
        run_key = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"
        for name, command in ((ARGS.identifier, f'"{exe}" --autostart'),
                              ("other.program", r'"C:\other\other.exe"')):
            added = self.wine("reg", "add", run_key, "/v", name, "/d", command, "/f")
            self.assertEqual(added.returncode, 0, added.stderr)
        self.addCleanup(self.wine, "reg", "delete", run_key, "/v", "other.program", "/f")

        result = self.wine(os.path.join(self.folder, "uninstall.exe"), "/S")
        self.assertEqual(result.returncode, 0, result.stderr)
        with self.subTest("start with the session"):
            run_values = self.registry(run_key)["HKEY_CURRENT_USER" + run_key[4:]]
            self.assertNotIn(ARGS.identifier, run_values)
            self.assertEqual(run_values.get("other.program"), r'"C:\other\other.exe"')
        with self.subTest("uninstalled"):
            self.assertFalse(os.path.exists(self.folder))
            self.assertFalse(os.path.exists(self.shortcut))
            self.assertIsNone(self.registry(r"HKCU\Software\Classes\pravela"))
            self.assertIsNone(self.registry(uninstall_key))

    def test_installer_asks_for_no_administrator_rights(self):
        with open(ARGS.installer, "rb") as file:
            data = file.read()
        levels = re.findall(rb'requestedExecutionLevel\s+level="(\w+)"', data)
        self.assertEqual(levels, [b"asInvoker"])

    def test_executable_ships_without_its_debug_information(self):
        shipped = section_names(ARGS.program)
        self.assertFalse([name for name in shipped if name.startswith(".debug")], shipped)
        self.assertIn(".gnu_debuglink", shipped)
        link = os.path.join(self.work, "debuglink.bin")
        subprocess.run(["x86_64-w64-mingw32-objcopy", "--dump-section",
                        ".gnu_debuglink=" + link, ARGS.program,
                        os.path.join(self.work, "throwaway.exe")], check=True)
        with open(link, "rb") as file:
            named = file.read().split(b"\0", 1)[0].decode()
        self.assertEqual(named, os.path.basename(ARGS.symbols))
        self.assertIn(".debug_info", section_names(ARGS.symbols))

    def test_executable_carries_the_manifest_unchanged(self):
        with open(ARGS.manifest, "rb") as file:
            manifest = file.read()
        resources = os.path.join(self.work, "rsrc.bin")
        subprocess.run(["x86_64-w64-mingw32-objcopy", "-O", "binary", "--only-section=.rsrc",
                        ARGS.program, resources], check=True)
        with open(resources, "rb") as file:
            section = file.read()
        self.assertIn(manifest, section)
        self.assertEqual(section.count(b"<assembly "), 1, "one manifest, the program's own")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for option in ("installer", "program", "symbols", "prefix", "wine-run", "readme", "manifest",
                   "identifier"):
        parser.add_argument("--" + option, required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
