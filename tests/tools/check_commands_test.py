"""tools/check-commands.py: it reads the programs a script calls as a shell would start them, and
it fails when the package that brings one of them leaves the list."""

import importlib.util
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
CHECK = ROOT / "tools/check-commands.py"
spec = importlib.util.spec_from_file_location("check_commands", CHECK)
check = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check)


class ShellScripts(unittest.TestCase):
    CASES = [
        ("plain and piped", "git ls-files | xargs -0 flake8 && echo done\n", ["git", "flake8"]),
        ("substitution in quotes", 'v="$(dpkg-query -W x)"\n', ["dpkg-query"]),
        ("probe, not a need", "command -v ninja >/dev/null && generator=(-G Ninja)\n", []),
        ("prefix held in an array", '"${sudo[@]}" apt-get update\n', ["apt-get"]),
        ("array of values", "targets=(url deep_link)\nrm -f x\n", ["rm"]),
        ("case patterns", 'case "$1" in\n  n) seq 3 ;;\n  *) exit 2 ;;\nesac\n', ["seq"]),
        ("comment with a quote", "# Wine's own\nexec wine \"$@\"\n", ["wine"]),
        ("continued line", "WINEPREFIX=p \\\n  wineserver -k\n", ["wineserver"]),
        ("arithmetic", "shift $((OPTIND - 1))\n(( i++ ))\n", []),
        ("function of the script", "f() { tac x; }\nf\n", ["tac"]),
        ("here-document", "cat <<EOF\nnot a command\nEOF\n", ["cat"]),
    ]

    def test_programs_found(self):
        for name, script, expected in self.CASES:
            with self.subTest(name):
                self.assertEqual(check.shell_commands(script), expected)


class PlantedGap(unittest.TestCase):
    def run_check(self, packages):
        return subprocess.run([sys.executable, CHECK, "--packages", packages],
                              capture_output=True, text=True)

    def test_the_list_as_it_stands_passes(self):
        done = self.run_check(ROOT / "tools/packages.txt")
        self.assertEqual(done.returncode, 0, done.stderr)

    def test_a_package_left_out_is_named_with_its_callers(self):
        listed = (ROOT / "tools/packages.txt").read_text().splitlines()
        with tempfile.NamedTemporaryFile("w", suffix=".txt") as planted:
            planted.write("\n".join(line for line in listed if line.strip() != "wine") + "\n")
            planted.flush()
            done = self.run_check(planted.name)
        self.assertEqual(done.returncode, 1)
        self.assertIn("tools/windows/wine-run.sh", done.stderr)
        self.assertIn("'wineboot' comes from wine", done.stderr)


if __name__ == "__main__":
    unittest.main()
