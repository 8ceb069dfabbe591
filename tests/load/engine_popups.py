"""The engine alone, for comparison: a bare GTK window with a web view that opens popups as
related views in windows of their own and destroys them, as many as the popup load test, and
prints the resident memory it had after the warm-up and at the end (KiB, one JSON line).

    engine_popups.py WARM_UP POPUPS SETTLE_SECONDS
"""

import gc
import json
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
from gi.repository import GLib, Gtk, WebKit2  # noqa: E402


def rss_kib():
    with open("/proc/self/status", encoding="utf-8") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def spin(seconds):
    end = GLib.get_monotonic_time() + int(seconds * 1e6)
    while GLib.get_monotonic_time() < end:
        while Gtk.events_pending():
            Gtk.main_iteration_do(False)
        GLib.usleep(2000)


def cycle(opener, number):
    view = WebKit2.WebView.new_with_related_view(opener)
    window = Gtk.Window(title=f"popup {number}")
    window.add(view)
    window.set_default_size(800, 600)
    window.show_all()
    view.load_html(f"<!doctype html><title>popup {number}</title><p>popup {number}</p>",
                   "https://engine.test/popup")
    spin(0.3)
    window.destroy()
    del view, window
    gc.collect()
    spin(0.1)


def main():
    warm_up, popups, settle = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
    settings = WebKit2.Settings()
    # As the program runs under software GL.
    settings.set_hardware_acceleration_policy(WebKit2.HardwareAccelerationPolicy.NEVER)
    opener = WebKit2.WebView(settings=settings)
    window = Gtk.Window(title="engine")
    window.add(opener)
    window.set_default_size(800, 600)
    window.show_all()
    opener.load_html("<!doctype html><title>engine</title><p>opener</p>", "https://engine.test/")
    spin(2)
    for number in range(warm_up):
        cycle(opener, number)
    spin(settle)
    before = rss_kib()
    for number in range(warm_up, warm_up + popups):
        cycle(opener, number)
    spin(settle)
    print(json.dumps({"before": before, "after": rss_kib()}), flush=True)


if __name__ == "__main__":
    main()
