#!/usr/bin/env python3
"""Checks that every program the project's scripts call is installed by a listed package.

A program a script calls must come from a package of tools/packages.txt (or one that such a
package depends on), or be on every fresh machine of the project's kind
(tools/base-packages.txt, read off one), or be one of the machine's own tools below. The
scripts are read, not run: shell scripts word by word, Python files at their subprocess calls.
bench/ may also use what bench/packages.txt lists, which bench/run.sh installs itself; a bench
program that is not installed here is reported and left unchecked.

    check-commands.py [--packages FILE]   FILE in place of tools/packages.txt (to show a gap)
"""

import argparse
import os
import re
import shlex
import shutil
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SCANNED = (".ci", "tools", "bench", "tests")
# Present on the machines of this kind without a Debian package (the .NET SDK is installed by
# hand there); the scripts that use them ask for them first and say so when they are absent.
MACHINE_TOOLS = {"dotnet"}
SHELL_WORDS = set("""
    if then elif else fi for while until do done case esac in function select time ! [[ ]] { }
    [ test true false : . source eval exec command builtin cd pushd popd echo printf read
    mapfile readarray local export readonly declare typeset set unset shift return exit trap
    wait kill jobs let getopts type hash ulimit umask alias break continue shopt
""".split())
# Words after which the next word is the program run.
PREFIXES = {"exec", "command", "sudo", "nice", "env", "xargs", "stdbuf", "setsid", "time"}
PYTHON_CALL = re.compile(
    r"(?:subprocess\.(?:run|Popen|call|check_call|check_output)\(\s*|\b_run\(\s*|"
    r"run_tool\([^\[\n]*|procs\.start\([^\[\n]*|command\s+in\s+\(\s*)\[\s*\"([A-Za-z][\w.+-]*)\"")
PYTHON_WHICH = re.compile(r"shutil\.which\(\s*\"([A-Za-z][\w.+-]*)\"")


def script_files():
    listed = subprocess.run(["git", "ls-files", "-z", "--", *SCANNED], cwd=ROOT,
                            capture_output=True, text=True, check=True).stdout.split("\0")
    for name in filter(None, listed):
        path = ROOT / name
        if name.endswith(".py"):
            yield name, "python"
        elif name.endswith(".sh") or name == ".ci/run" or is_bash(path):
            yield name, "shell"


def is_bash(path):
    try:
        with open(path, "rb") as file:
            first = file.readline()
    except OSError:
        return False
    return first.startswith(b"#!") and first.rstrip().endswith((b"sh", b"bash"))


def without_heredocs(text):
    kept, heredoc = [], None
    for line in text.splitlines():
        if heredoc:
            heredoc = None if line.strip() == heredoc else heredoc
            continue
        found = re.search(r"<<-?\s*['\"]?(\w+)['\"]?", line)
        heredoc = found.group(1) if found else None
        kept.append(line)
    return without_comments("\n".join(kept)).replace("\\\n", " ")


def without_comments(text):
    kept, quote, index = [], None, 0
    while index < len(text):
        char = text[index]
        if char == "\\" and quote != "'":
            kept.append(text[index:index + 2])
            index += 2
            continue
        if quote is None and char == "#" and (index == 0 or text[index - 1] in " \t\n;("):
            index = text.find("\n", index)
            index = len(text) if index < 0 else index
            continue
        if char in "'\"" and quote in (None, char):
            quote = None if quote else char
        kept.append(char)
        index += 1
    return "".join(kept)


def substitutions(text):
    """The text with each $(...) taken out, and the texts taken out (scanned as scripts too)."""
    inner, outer, index = [], [], 0
    while (start := text.find("$(", index)) >= 0:
        depth, end = 0, start + 1
        while end < len(text):
            depth += {"(": 1, ")": -1}.get(text[end], 0)
            if depth == 0:
                break
            end += 1
        outer.append(text[index:start] + "SUBSTITUTED")
        inner.append(text[start + 2:end])
        index = end + 1
    outer.append(text[index:])
    return "".join(outer), inner


def shell_words(text):
    lexer = shlex.shlex(text, posix=True, punctuation_chars=";&|()<>\n")
    lexer.whitespace = " \t\r"
    lexer.whitespace_split = True
    lexer.commenters = ""
    try:
        return list(lexer)
    except ValueError:
        return []


def shell_commands(text, functions=frozenset()):
    text = without_heredocs(text)
    functions = functions | set(re.findall(r"^\s*(?:function\s+)?([\w-]+)\s*\(\)", text, re.M))
    text, inner = substitutions(text)
    found = [call for part in inner if not part.startswith("(")  # $((...)) is arithmetic
             for call in shell_commands(part, functions)]
    at_start, in_case = True, 0
    words = shell_words(text)
    for index, word in enumerate(words):
        following = words[index + 1] if index + 1 < len(words) else ""
        if word.endswith("=") and following == "(":
            at_start = "array"  # name=(a b c) lists values, not programs
            continue
        if at_start == "array":
            at_start = "\n" in word if ")" in word else at_start
            continue
        if in_case and following.startswith(")") and at_start:
            continue  # a case pattern
        if word and set(word) <= set(";&|(\n"):
            at_start = not word.endswith("((")  # (( ... )) is arithmetic
            continue
        if word == "{":
            at_start = True  # a group, or a function's body
            continue
        if word and set(word) <= set(")<>"):
            at_start = ")" in word and in_case > 0  # after a case pattern a command follows
            continue
        in_case += {"case": 1, "esac": -1}.get(word, 0)
        if not at_start:
            continue
        if re.match(r"^\w+(\[.*\])?\+?=", word) or re.match(r'^"?\$\{\w+\[@\]\}"?$', word):
            continue  # an assignment, or a prefix held in an array ("${sudo[@]}" apt-get)
        if word == "command":
            at_start = "probe"  # `command -v x` asks whether x is there: the script copes
            continue
        if at_start == "probe" and word == "-v":
            at_start = False
            continue
        if word in PREFIXES or (at_start == "prefix" and (word.startswith("-") or word.isdigit())):
            at_start = "prefix"
            continue
        at_start = word in ("if", "then", "elif", "else", "do", "while", "until", "!", "{", "time")
        if (word in SHELL_WORDS or word in functions or word.startswith(("-", "$", '"')) or
                not re.match(r"^[\w./+-]+$", word) or "/" in word and not word.startswith("/")):
            continue
        found.append(word)
    return found


def line_of(text, word):
    found = re.search(rf"(^|[\s;&|(]){re.escape(word)}(\s|$)", text, re.M)
    return text.count("\n", 0, found.start()) + 1 if found else 0


def python_commands(text):
    found = []
    for number, line in enumerate(text.splitlines(), 1):
        for pattern in (PYTHON_CALL, PYTHON_WHICH):
            found.extend((match.group(1), number) for match in pattern.finditer(line))
    return found


def installed_graph():
    """Installed packages: name -> its Depends and Pre-Depends; and each provided name."""
    output = subprocess.run(
        ["dpkg-query", "-W", "-f=${db:Status-Abbrev}\t${Package}\t${Depends}, ${Pre-Depends}\t"
         "${Provides}\n"], capture_output=True, text=True, check=True).stdout
    depends, providers = {}, {}
    for line in output.splitlines():
        status, name, needs, provides = (line.split("\t") + ["", "", ""])[:4]
        if not status.startswith("ii"):
            continue
        depends[name] = [[bare(choice) for choice in clause.split("|")]
                         for clause in needs.split(",") if clause.strip()]
        for provided in provides.split(","):
            if provided.strip():
                providers.setdefault(bare(provided), []).append(name)
    return depends, providers


def bare(name):
    return name.split("(")[0].strip().split(":")[0]


def closure(roots, depends, providers):
    """What installing `roots` brings: each package and, transitively, what it depends on."""
    seen, todo = set(), list(roots)
    while todo:
        name = todo.pop()
        candidates = [name] if name in depends else providers.get(name, [])
        for package in candidates:
            if package in seen:
                continue
            seen.add(package)
            for clause in depends[package]:
                chosen = next((c for c in clause if c in depends or c in providers), None)
                if chosen:
                    todo.append(chosen)
    return seen


def package_names(path):
    return [line.split("#")[0].strip() for line in path.read_text().splitlines()
            if line.split("#")[0].strip()]


def owners_of_files():
    """Installed path -> the packages that installed it, for the bin and lib folders."""
    owners = {}
    for listing in Path("/var/lib/dpkg/info").glob("*.list"):
        package = bare(listing.stem)
        for path in listing.read_text(errors="replace").splitlines():
            if re.match(r"^/(usr/)?(s?bin|lib)/", path):
                owners.setdefault(path, set()).add(package)
    return owners


def packages_of(program, owners):
    """The packages that bring `program`, following the links on the way to it (the system's
    alternatives put links that no package owns in front of those that one does), or None when
    it is not installed."""
    if program.startswith("/"):
        return owned_through_links(program, owners)
    # The system's folders first: a program of one's own earlier on the PATH (a Python of
    # pyenv's) stands in front of the packaged one, which a fresh machine still needs.
    for folder in ("/usr/bin", "/usr/sbin", "/bin", "/sbin"):
        if os.path.lexists(f"{folder}/{program}") or f"{folder}/{program}" in owners:
            found = owned_through_links(f"{folder}/{program}", owners)
            if found:
                return found
    path = shutil.which(program)
    return owned_through_links(path, owners) if path else None


def owned_through_links(path, owners):
    for _ in range(8):
        merged = re.sub(r"^/(s?bin|lib)/", r"/usr/\1/", path)
        unmerged = re.sub(r"^/usr/(s?bin|lib)/", r"/\1/", path)
        found = owners.get(path) or owners.get(merged) or owners.get(unmerged)
        if found or not os.path.islink(path):
            return found
        path = os.path.join(os.path.dirname(path), os.readlink(path))
        path = os.path.normpath(path)
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--packages", type=Path, default=ROOT / "tools/packages.txt")
    arguments = parser.parse_args()

    depends, providers = installed_graph()
    base = set(package_names(ROOT / "tools/base-packages.txt"))
    listed = closure(package_names(arguments.packages), depends, providers) | base
    bench = listed | closure(package_names(ROOT / "bench/packages.txt"), depends, providers)
    owners = owners_of_files()

    library = frozenset(word for path in (ROOT / "tools/lib").glob("*.sh")
                        for word in re.findall(r"^(\w+)\s*\(\)", path.read_text(), re.M))
    gaps, unchecked = [], []
    for name, kind in script_files():
        text = (ROOT / name).read_text(errors="replace")
        calls = python_commands(text) if kind == "python" else [
            (word, line_of(text, word)) for word in shell_commands(text, library)]
        allowed = bench if name.startswith("bench/") else listed
        for program, line in calls:
            where = f"{name}:{line}"
            if program in MACHINE_TOOLS:
                continue
            packages = packages_of(program, owners)
            if packages is None:
                (unchecked if name.startswith("bench/") else gaps).append(
                    f"{where}: '{program}' is not installed here, so no listed package brings it")
            elif not packages & allowed:
                gaps.append(f"{where}: '{program}' comes from {', '.join(sorted(packages))},"
                            f" which {arguments.packages.name} does not list (nor bring)")
    if unchecked:
        names = sorted({line.split("'")[1] for line in unchecked})
        print(f"check-commands: not checked, bench's own packages are not installed here:"
              f" {', '.join(names)}")
    for line in sorted(set(gaps)):
        print(f"check-commands: {line}", file=sys.stderr)
    if gaps:
        print(f"check-commands: {len(set(gaps))} gap(s): a fresh machine would miss these programs",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
