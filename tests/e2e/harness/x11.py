"""Looking at a program's windows from outside, as the window manager and a taskbar do, and
acting on them as a user would (close button, minimize, maximize, move)."""

import struct
import time
import zlib

from Xlib import X, XK, Xatom, display as xdisplay, error as xerror
from Xlib.ext import xtest
from Xlib.protocol import event as xevent

from harness.procs import wait_until

WM_STATES = {0: "withdrawn", 1: "normal", 3: "iconic"}


class Screen:
    def __init__(self, name):
        self.display = xdisplay.Display(name)
        self.root = self.display.screen().root
        self.name = name

    def close(self):
        self.display.close()

    def atom(self, name):
        return self.display.intern_atom(name)

    def atom_name(self, atom):
        return self.display.get_atom_name(atom)

    def prop(self, window, name, kind=X.AnyPropertyType):
        try:
            reply = window.get_full_property(self.atom(name), kind)
        except xerror.XError:
            return None
        return None if reply is None else reply.value

    def size(self):
        geometry = self.root.get_geometry()
        return geometry.width, geometry.height

    # -- finding windows -------------------------------------------------------------------
    def _walk(self, window):
        try:
            children = window.query_tree().children
        except xerror.XError:
            return
        for child in children:
            yield child
            yield from self._walk(child)

    def toplevels(self, pid=None):
        """Client windows with a title (the program's own windows, mapped or not); the
        window manager's frames and GTK's helper windows are left out."""
        found = []
        for window in self._walk(self.root):
            try:
                attributes = window.get_attributes()
            except xerror.XError:
                continue
            if attributes.override_redirect or attributes.win_class != X.InputOutput:
                continue
            if self.prop(window, "WM_PROTOCOLS") is None:
                continue
            if pid is not None:
                value = self.prop(window, "_NET_WM_PID", Xatom.CARDINAL)
                if not value or value[0] != pid:
                    continue
            info = Window(self, window)
            if info.title:
                found.append(info)
        return found

    def wait_window(self, pid=None, title=None, mapped=True, timeout=30):
        def find():
            for window in self.toplevels(pid):
                if (title is None or window.title == title) and \
                        (mapped is None or window.mapped() == mapped):
                    return window
            return None
        return wait_until(find, timeout, what=f"a window titled {title!r} of pid {pid} "
                                              f"(mapped={mapped})")

    def active(self):
        value = self.prop(self.root, "_NET_ACTIVE_WINDOW", Xatom.WINDOW)
        return value[0] if value else 0

    def other_window(self, title="Outra janela"):
        """A plain window of another program, focused: whatever the program brings forward
        must take the focus from it (a stale _NET_ACTIVE_WINDOW proves nothing)."""
        screen = self.display.screen()
        window = self.root.create_window(40, 40, 320, 200, 0, screen.root_depth,
                                         X.InputOutput, X.CopyFromParent,
                                         background_pixel=screen.white_pixel)
        window.set_wm_name(title)
        window.set_wm_protocols([self.atom("WM_DELETE_WINDOW")])
        window.map()
        self.display.flush()
        other = Window(self, window)
        wait_until(other.mapped, 10, what="the other window to map")
        other.activate()
        wait_until(other.active, 10, what="the other window to take the focus")
        return other

    def client_message(self, window_id, name, data):
        data = (list(data) + [0] * 5)[:5]
        message = xevent.ClientMessage(window=self.display.create_resource_object("window",
                                                                                  window_id),
                                       client_type=self.atom(name), data=(32, data))
        self.root.send_event(message, event_mask=X.SubstructureRedirectMask |
                             X.SubstructureNotifyMask)
        self.display.flush()

    # -- input, as from the user's mouse and keyboard (XTEST) -------------------------------
    def _keycode(self, name):
        code = self.display.keysym_to_keycode(XK.string_to_keysym(name))
        if not code:
            raise ValueError(f"no key {name!r}")
        return code

    def move_pointer(self, x, y):
        xtest.fake_input(self.display, X.MotionNotify, x=int(x), y=int(y))
        self.display.sync()

    def click(self, x, y, button=1, modifiers=(), count=1):
        """Presses and releases `button` at screen position (x, y) `count` times, holding the
        keys named in `modifiers` ("Control_L", "Shift_L", ...)."""
        self.move_pointer(x, y)
        for name in modifiers:
            xtest.fake_input(self.display, X.KeyPress, self._keycode(name))
        for _ in range(count):
            xtest.fake_input(self.display, X.ButtonPress, button)
            xtest.fake_input(self.display, X.ButtonRelease, button)
        for name in reversed(modifiers):
            xtest.fake_input(self.display, X.KeyRelease, self._keycode(name))
        self.display.sync()

    def press(self, *names):
        """A key combination, e.g. press("Alt_L", "F4") or press("Return")."""
        codes = [self._keycode(name) for name in names]
        for code in codes:
            xtest.fake_input(self.display, X.KeyPress, code)
        for code in reversed(codes):
            xtest.fake_input(self.display, X.KeyRelease, code)
        self.display.sync()

    # -- pictures --------------------------------------------------------------------------
    def colours(self, rect, step=16):
        """The distinct pixel values on a grid over `rect`: a page still being painted shows
        one or two."""
        x, y, width, height = rect
        image = self.root.get_image(max(0, x), max(0, y), width, height, X.ZPixmap, 0xFFFFFFFF)
        stride = len(image.data) // height
        return {bytes(image.data[row * stride + col * 4:row * stride + col * 4 + 3])
                for row in range(0, height, step) for col in range(0, width, step)}

    def screenshot(self, path, rect=None):
        """The screen, or the part `rect` = (x, y, width, height) of it, as a PNG file."""
        x, y = 0, 0
        width, height = self.size()
        if rect is not None:
            x, y = max(0, rect[0]), max(0, rect[1])
            width, height = min(rect[2], width - x), min(rect[3], height - y)
        image = self.root.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF)
        data = image.data
        rows = []
        stride = len(data) // height
        for row_index in range(height):
            row = data[row_index * stride:row_index * stride + width * 4]
            # ZPixmap at depth 24 is B, G, R, pad per pixel.
            rgb = bytearray(width * 3)
            rgb[0::3] = row[2::4]
            rgb[1::3] = row[1::4]
            rgb[2::3] = row[0::4]
            rows.append(b"\0" + bytes(rgb))
        _write_png(path, width, height, b"".join(rows))
        return path


class Window:
    def __init__(self, screen, window):
        self.screen = screen
        self.window = window
        self.id = window.id
        self.title = self._title()

    def __repr__(self):
        return f"<window 0x{self.id:x} {self.title!r}>"

    def _title(self):
        value = self.screen.prop(self.window, "_NET_WM_NAME")
        if value is None:
            value = self.screen.prop(self.window, "WM_NAME")
        if value is None:
            return ""
        return value.decode("utf-8", errors="replace") if isinstance(value, bytes) else str(value)

    def refresh_title(self):
        self.title = self._title()
        return self.title

    def mapped(self):
        try:
            return self.window.get_attributes().map_state == X.IsViewable
        except xerror.XError:
            return False

    def exists(self):
        try:
            self.window.get_attributes()
            return True
        except xerror.XError:
            return False

    def wm_state(self):
        """normal, iconic or withdrawn (WM_STATE as the window manager set it)."""
        value = self.screen.prop(self.window, "WM_STATE")
        return WM_STATES.get(value[0], str(value[0])) if value else "withdrawn"

    def net_state(self):
        """The _NET_WM_STATE atoms without their prefix: MAXIMIZED_VERT, HIDDEN, FOCUSED..."""
        value = self.screen.prop(self.window, "_NET_WM_STATE", Xatom.ATOM) or []
        return {self.screen.atom_name(a).replace("_NET_WM_STATE_", "") for a in value}

    def maximized(self):
        return {"MAXIMIZED_VERT", "MAXIMIZED_HORZ"} <= self.net_state()

    def minimized(self):
        return self.wm_state() == "iconic"

    def visible(self):
        """On screen: mapped and in the normal state."""
        return self.mapped() and self.wm_state() == "normal"

    def size(self):
        """Inner size in physical pixels."""
        geometry = self.window.get_geometry()
        return geometry.width, geometry.height

    def position(self):
        """Where the inner (client) area's top left corner is on the screen."""
        origin = self.window.translate_coords(self.screen.root, 0, 0)
        return -origin.x, -origin.y

    def frame_extents(self):
        value = self.screen.prop(self.window, "_NET_FRAME_EXTENTS", Xatom.CARDINAL)
        return tuple(value) if value else (0, 0, 0, 0)

    def outer_position(self):
        """Top left corner of the window including the frame the window manager draws."""
        x, y = self.position()
        left, _right, top, _bottom = self.frame_extents()
        return x - left, y - top

    def outer_rect(self):
        """(x, y, width, height) of the window with its frame."""
        x, y = self.outer_position()
        width, height = self.size()
        left, right, top, bottom = self.frame_extents()
        return x, y, width + left + right, height + top + bottom

    def min_size(self):
        hints = self.window.get_wm_normal_hints()
        if hints is None or not hints.flags & 16:  # PMinSize
            return None
        return hints.min_width, hints.min_height

    def pid(self):
        value = self.screen.prop(self.window, "_NET_WM_PID", Xatom.CARDINAL)
        return value[0] if value else None

    def wm_class(self):
        value = self.screen.prop(self.window, "WM_CLASS", Xatom.STRING)
        return tuple(value.decode().strip("\0").split("\0")) if value else ()

    def role(self):
        """WM_WINDOW_ROLE: the shell sets it to the window's label (main, backoffice, popup-N)."""
        value = self.screen.prop(self.window, "WM_WINDOW_ROLE", Xatom.STRING)
        return value.decode().strip("\0") if value else ""

    def icons(self):
        """_NET_WM_ICON as a list of (width, height, ARGB values)."""
        value = self.screen.prop(self.window, "_NET_WM_ICON", Xatom.CARDINAL)
        icons = []
        i = 0
        while value is not None and i + 2 <= len(value):
            width, height = value[i], value[i + 1]
            icons.append((width, height, list(value[i + 2:i + 2 + width * height])))
            i += 2 + width * height
        return icons

    def active(self):
        return self.screen.active() == self.id

    # -- acting like a user ----------------------------------------------------------------
    def close(self):
        """The close button (or Alt+F4): the window manager asks the program to close it."""
        self.screen.client_message(self.id, "_NET_CLOSE_WINDOW", [int(time.time()), 2])

    def minimize(self):
        self.screen.client_message(self.id, "WM_CHANGE_STATE", [3])

    def set_maximized(self, on):
        vert, horz = (self.screen.atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                      self.screen.atom("_NET_WM_STATE_MAXIMIZED_HORZ"))
        self.screen.client_message(self.id, "_NET_WM_STATE", [1 if on else 0, vert, horz, 2])

    def activate(self):
        self.screen.client_message(self.id, "_NET_ACTIVE_WINDOW", [2, X.CurrentTime, 0])

    def move_resize(self, x, y, width, height):
        """As a user dragging: outer position (the frame's corner) and inner size, through the
        window manager."""
        flags = (1 << 8) | (1 << 9) | (1 << 10) | (1 << 11) | (2 << 12) | 1  # north-west gravity
        self.screen.client_message(self.id, "_NET_MOVERESIZE_WINDOW",
                                   [flags, x, y, width, height])

    def resize(self, width, height):
        flags = (1 << 10) | (1 << 11) | (2 << 12)
        self.screen.client_message(self.id, "_NET_MOVERESIZE_WINDOW", [flags, 0, 0, width, height])


def _write_png(path, width, height, raw):
    def chunk(kind, data):
        body = kind + data
        return struct.pack("!I", len(data)) + body + struct.pack("!I", zlib.crc32(body))
    header = struct.pack("!IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))
