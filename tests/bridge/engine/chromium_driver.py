#!/usr/bin/python3
"""The bridge script in headless Chromium, the engine family of the system web view on the
platform the program was first written for.

Usage: chromium_driver.py SCRIPT_DIR WORK_DIR

WORK_DIR receives playwright-core from npm (package.json of this folder) on the first run, so
a clean checkout needs nothing but the registry. Exits 0 when every check holds.
"""
import json
import os
import shutil
import subprocess
import sys

import engine_common as common

HERE = os.path.dirname(os.path.abspath(__file__))


def install_driver(work_dir):
    os.makedirs(work_dir, exist_ok=True)
    wanted = os.path.join(HERE, "package.json")
    copy = os.path.join(work_dir, "package.json")
    installed = os.path.join(work_dir, "node_modules", "playwright-core", "package.json")
    if os.path.exists(installed) and os.path.exists(copy):
        with open(wanted, encoding="utf-8") as a, open(copy, encoding="utf-8") as b:
            if a.read() == b.read():
                return
    shutil.copyfile(wanted, copy)
    subprocess.run(["npm", "install", "--no-audit", "--no-fund", "--loglevel=error"],
                   cwd=work_dir, check=True, stdout=sys.stderr)


class Engine:
    def __init__(self, bridge, work_dir):
        self.bridge = bridge
        env = dict(os.environ, NODE_PATH=os.path.join(work_dir, "node_modules"))
        self.process = subprocess.Popen(
            ["node", os.path.join(HERE, "chromium_engine.js")], env=env,
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

    def _ask(self, request):
        self.process.stdin.write(json.dumps(request) + "\n")
        self.process.stdin.flush()
        line = self.process.stdout.readline()
        if not line:
            raise RuntimeError("the Chromium driver ended")
        answer = json.loads(line)
        if not answer["ok"]:
            raise RuntimeError(answer["error"])
        return answer.get("value")

    def load(self, address, html, with_host=True, with_bridge=True):
        scripts = []
        if with_host:
            scripts.append(common.stand_in())
        if with_bridge:
            scripts.append(self.bridge)
        self.load_scripts(address, html, scripts)

    def load_scripts(self, address, html, scripts, frames=None):
        """Loads a document with these document-start scripts, in every frame; `frames` maps
        the addresses of its frames' documents to their html."""
        self._ask({"op": "load", "address": address, "html": html, "scripts": scripts,
                   "frames": frames or {}})

    def evaluate(self, expression):
        return self._ask({"op": "evaluate", "expression": expression})

    def press_enter_on(self, element_id):
        self._ask({"op": "enter", "id": element_id})

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=30)


def main():
    install_driver(sys.argv[2])
    engine = Engine(common.filled_bridge(sys.argv[1]), sys.argv[2])
    status = common.run_all(engine)
    engine.close()
    sys.exit(status)


if __name__ == "__main__":
    main()
