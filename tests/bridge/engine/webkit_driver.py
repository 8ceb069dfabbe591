#!/usr/bin/python3
"""The bridge script in WebKitGTK, the engine the program shows its pages in.

Usage: webkit_driver.py SCRIPT_DIR  (scripts/ of the source tree; run under a display)

Each document gets the stand-in channel and the bridge script as document-start scripts of
the top frame, as the program registers them. Exits 0 when every check holds.
"""
import json
import subprocess
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import GLib, Gtk, WebKit2  # noqa: E402

import engine_common as common  # noqa: E402


class Engine:
    def __init__(self, bridge):
        self.bridge = bridge
        self.window = Gtk.Window()
        self.window.set_default_size(800, 600)
        self.view = None

    def _wait(self, done, what, seconds=20):
        deadline = GLib.get_monotonic_time() + seconds * 1_000_000
        while not done():
            if GLib.get_monotonic_time() > deadline:
                raise TimeoutError(what)
            Gtk.main_iteration_do(True)

    def load(self, address, html, with_host=True, with_bridge=True):
        if self.view is not None:
            self.window.remove(self.view)
        manager = WebKit2.UserContentManager()
        for source, wanted in ((common.stand_in(), with_host), (self.bridge, with_bridge)):
            if wanted:
                manager.add_script(WebKit2.UserScript.new(
                    source, WebKit2.UserContentInjectedFrames.TOP_FRAME,
                    WebKit2.UserScriptInjectionTime.START, None, None))
        self.view = WebKit2.WebView.new_with_user_content_manager(manager)
        self.window.add(self.view)
        self.window.show_all()
        finished = []
        self.view.connect("load-changed", lambda _v, event: finished.append(
            event == WebKit2.LoadEvent.FINISHED))
        if html is None:
            self.view.load_uri(address)
        else:
            self.view.load_html(html, address)
        self._wait(lambda: any(finished), "load of " + address)

    def close(self):
        # The web process ends with its view; leaving it to exit would make it complain.
        self.window.destroy()
        self.view = None
        for _ in range(50):
            Gtk.main_iteration_do(False)

    def evaluate(self, expression):
        """The JSON value of an expression; a promise is awaited."""
        result = []

        def done(view, task):
            try:
                value = view.call_async_javascript_function_finish(task)
                result.append(("ok", value.to_json(0)))
            except GLib.Error as error:
                result.append(("error", error.message))

        self.view.call_async_javascript_function(
            "return await (" + expression + ");", -1, None, None, None, None, done)
        self._wait(lambda: result, "evaluation", seconds=60)
        kind, text = result[0]
        if kind == "error":
            raise RuntimeError(text)
        return json.loads(text) if text not in (None, "undefined") else None

    def press_enter_on(self, element_id):
        self.window.present()
        self._wait(self.window.is_active, "an active window")
        self.view.grab_focus()
        focused = self.evaluate(
            f"(document.getElementById({json.dumps(element_id)}).focus(),"
            " document.activeElement.id)")
        if focused != element_id:
            raise RuntimeError("the link did not take the focus: " + str(focused))
        # A real key press through the X server, as the user makes it (GTK's own test helper
        # never reached the page).
        subprocess.run(["xdotool", "key", "Return"], check=True)


def main():
    bridge = common.filled_bridge(sys.argv[1])
    engine = Engine(bridge)
    status = common.run_all(engine)
    engine.close()
    sys.exit(status)


if __name__ == "__main__":
    main()
