"""A GTK window holding a WebKit view, used only to prove the test world itself: names resolve,
the run's CA is trusted by WebKit, pages report to the sample server, and the X11 helpers read
and drive a window. Closing the window hides it (like the program's main window); SIGTERM ends it.

    webview_window.py URL TITLE WIDTH HEIGHT
"""

import signal
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import Gdk, GLib, Gtk, WebKit2  # noqa: E402


def main():
    url, title, width, height = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    window = Gtk.Window(title=title)
    window.set_default_size(width, height)
    geometry = Gdk.Geometry()
    geometry.min_width, geometry.min_height = 640, 480
    window.set_geometry_hints(None, geometry, Gdk.WindowHints.MIN_SIZE)
    view = WebKit2.WebView()

    def on_tls(_view, failing_uri, _certificate, errors):
        print(f"tls-error {failing_uri} {int(errors)}", flush=True)
        return False

    def on_failed(_view, _event, failing_uri, error):
        print(f"load-failed {failing_uri} {error.message}", flush=True)
        return False

    view.connect("load-failed-with-tls-errors", on_tls)
    view.connect("load-failed", on_failed)
    window.add(view)
    window.connect("delete-event", lambda *_: window.hide() or True)
    view.load_uri(url)
    window.show_all()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, Gtk.main_quit)
    Gtk.main()
    return 0


if __name__ == "__main__":
    sys.exit(main())
