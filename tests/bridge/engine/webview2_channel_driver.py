#!/usr/bin/python3
"""The channel script of the WebView2 back-end (scripts/shell/channel_webview2.js) in headless
Chromium, the engine WebView2 is made of, with webview2_stand_in.js in place of the runtime's
window.chrome.webview.

Usage: webview2_channel_driver.py SCRIPT_DIR WORK_DIR  (WORK_DIR as for chromium_driver.py)

The script is called as the shell calls it (web/channel_protocol.cpp): with the object's name
and the longest command name. Exits 0 when every check holds.
"""
import json
import os
import sys

import chromium_driver as chromium
import engine_common as common

OBJECT_NAME = "__pravelaHost"
LONGEST_COMMAND_NAME = 256
PAGE = "https://pravela.test/panel/"
FRAME = "https://pravela.test/panel/quadro"
PAGE_HTML = '<!doctype html><html><body><iframe src="/panel/quadro"></iframe></body></html>'
FRAME_HTML = "<!doctype html><html><body><p>quadro</p></body></html>"


def channel_script(script_dir):
    with open(os.path.join(script_dir, "shell", "channel_webview2.js"), encoding="utf-8") as file:
        text = file.read()
    return text + "(%s, %d);\n" % (json.dumps(OBJECT_NAME), LONGEST_COMMAND_NAME)


def check_channel(engine, script, checks):
    stand_in = common.read("webview2_stand_in.js")
    engine.load_scripts(PAGE, PAGE_HTML, [stand_in, script], frames={FRAME: FRAME_HTML})
    checks.failures.extend(engine.evaluate(common.read("webview2_channel_cases.js")))


def check_without_runtime(engine, script, checks):
    # Outside the program's web views (no chrome.webview) the script makes nothing.
    engine.load_scripts(PAGE, FRAME_HTML, [script])
    checks.same("no runtime, no object", engine.evaluate(
        f"typeof window[{json.dumps(OBJECT_NAME)}]"), "undefined")


def main():
    chromium.install_driver(sys.argv[2])
    engine = chromium.Engine(None, sys.argv[2])
    script = channel_script(sys.argv[1])
    checks = common.Checks()
    check_channel(engine, script, checks)
    check_without_runtime(engine, script, checks)
    engine.close()
    for failure in checks.failures:
        # A page's text may hold lone surrogates, which UTF-8 cannot carry.
        print("FAILED", failure.encode("utf-8", "backslashreplace").decode("utf-8"))
    print(f"{len(checks.failures)} failed checks")
    sys.exit(1 if checks.failures else 0)


if __name__ == "__main__":
    main()
