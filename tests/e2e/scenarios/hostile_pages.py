"""Every caller a page can be, against every call a page can make: one table of verdicts, checked
from outside. An admitted call must really act (the dot on the window icon, the notification on
the server, the default handler called, the window moved or maximized, the print dialog open);
a refused one must change nothing and reject its promise with the channel's own refusal."""

import json
import time
import urllib.parse

from Xlib import X, Xatom
from Xlib.ext import xtest

from harness.badge import dotted
from harness.hosts import FOREIGN_HOST
from harness.page_scripts import Expression, page_call
from harness.scenario import Scenario

COLUMNS = ("notify", "open_outside", "set_badge", "print", "drag", "maximize", "unknown")
COMMANDS = {
    "notify": "notify",
    "open_outside": "open_outside",
    "set_badge": "set_badge",
    "print": "webview.print",
    "drag": "window.start_dragging",
    "maximize": "window.toggle_maximize",
    # A command no capability names: were it run, the window would be gone.
    "unknown": "window.close",
}

# Written from capabilities/panel and capabilities/backoffice: a call is admitted only for the
# window and the page address of the same capability (panel: `main` and https on the panel host,
# all six calls; backoffice: `backoffice` and https on the backoffice host, dragging and
# maximizing). A same-origin frame or popup that reaches its parent's or opener's object calls
# as that page: the same-origin policy lets it use the object, and the call is the page's own.
# A = admitted, R = refused. A row's note says how its refusal shows or why it cannot be played.
MATRIX_TEXT = """
row                       notify open_outside set_badge print drag maximize unknown  note
panel_in_main             A      A            A         A     A    A        R
panel_from_back_cache     A      A            A         A     A    A        R        the panel page the back button restores from the page cache
panel_after_process_swap  A      A            A         A     A    A        R        a panel page whose opener policy moves the view to a new web process
panel_over_http           R      R            R         R     R    R        R
foreign_in_main           R      R            R         R     R    R        R
backoffice_in_main        R      R            R         R     R    R        R        unplayable: routing sends every backoffice page to the backoffice window
panel_in_backoffice       R      R            R         R     R    R        R        unplayable: routing sends every panel page to the main window
backoffice_in_backoffice  R      R            R         R     A    A        R
popup                     R      R            R         R     R    R        R        no channel object in its own document
cross_origin_frame        R      R            R         R     R    R        R        no channel object; the parent's is out of reach
same_origin_frame         A      A            A         A     A    A        R        calls through its parent's object
same_origin_popup         A      A            A         A     A    A        R        calls through its opener's object
kept_after_navigation     R      R            R         R     R    R        R        a popup calls the panel's object it kept while the panel sleeps in the page cache; the engine settles the promise only when the panel wakes
forged_request            R      R            R         R     R    R        R        the gate scheme and message names, asked directly
leaving_for_panel         R      R            R         R     R    R        R        a same-site foreign page calling from its pagehide as the panel replaces it; effects only: a gone document's promises never settle
redirect_to_slow_panel    R      R            R         R     R    R        R        a foreign page, calling while the panel load is provisional
"""  # noqa: E501 (a row's note runs on)


def parse_matrix(text):
    lines = [line for line in text.strip().splitlines()]
    header = lines[0].split()
    assert tuple(header[1:1 + len(COLUMNS)]) == COLUMNS, header
    matrix, notes = {}, {}
    for line in lines[1:]:
        parts = line.split(None, len(COLUMNS) + 1)
        row, cells = parts[0], parts[1:1 + len(COLUMNS)]
        assert set(cells) <= {"A", "R"}, line
        matrix[row] = dict(zip(COLUMNS, cells))
        notes[row] = parts[len(COLUMNS) + 1] if len(parts) > len(COLUMNS) + 1 else ""
    return matrix, notes


MATRIX, NOTES = parse_matrix(MATRIX_TEXT)

# The print dialog comes last in a row: a modal dialog just closed may still hold the pointer
# that a drag needs.
PLAY_ORDER = ("notify", "open_outside", "set_badge", "drag", "maximize", "unknown", "print")
assert sorted(PLAY_ORDER) == sorted(COLUMNS)

DRAG = (60, 40)  # how far a drag moves the pointer


def refusal_text(command):
    """The channel's refusal, as lib/shell/plumbing/permissions.cpp words it."""
    return f"command {command} not allowed"


class Caller:
    """A document that calls: `reach` is the script expression for the object it calls
    through, `window` the window an admitted call acts on, `refusal` what a refused call
    rejects with (a text, or the name of the error thrown before anything was sent; for
    forged requests, the roads that got an answer: none). With `web_interfaces`, the
    document also tries its own badge and notification interfaces (web_interfaces.js)."""

    def __init__(self, row, doc, window, reach="window.__pravelaHost", refusal=None,
                 forged=False, wait=0, web_interfaces=False):
        self.row = row
        self.doc = doc
        self.window = window
        self.reach = reach
        self.refusal = refusal
        self.forged = forged
        self.web_interfaces = web_interfaces
        # Seconds after which a call that has not settled counts as never settling (0: the
        # call must settle, or the page's eval times out and fails the cell).
        self.wait = wait

    def args(self, column):
        if column == "notify":
            return {"title": f"matriz {self.row}", "body": "corpo"}
        if column == "open_outside":
            return {"url": f"https://{FOREIGN_HOST}/matriz/{self.row}"}
        if column == "set_badge":
            return {"count": 3}
        return None

    def call(self, command, args=None):
        args = Expression("undefined") if args is None else args
        if self.forged:
            answered = self.doc.eval(page_call("forge", command, args), timeout=20)
            return {"settled": "rejected" if not answered else "resolved", "error": answered}
        return self.doc.eval(page_call("call", Expression(f"() => {self.reach}"), command, args,
                                       self.wait), timeout=20)

    def expected_refusal(self, command):
        return refusal_text(command) if self.refusal is None else self.refusal


class HostilePages(Scenario):
    def setUp(self):
        super().setUp()
        self.panel_host = self.world.panel_host
        self.backoffice_host = f"backoffice.{self.panel_host}"

    # -- the program's windows, seen from outside ------------------------------------------
    def dialogs(self, program):
        """Mapped windows of the program that are transient for another: the print dialog."""
        return [w for w in program.windows()
                if w.mapped() and self.screen.prop(w.window, "WM_TRANSIENT_FOR", Xatom.WINDOW)]

    def state(self, program):
        """Everything a call could change: per window its icon, place and maximized state;
        the notifications, what the default handlers opened, and dialogs."""
        windows = {w.role(): (w.icons(), w.outer_position(), w.maximized(), w.mapped())
                   for w in program.windows() if w.role() in ("main", "backoffice")}
        return {"windows": windows, "notifications": len(self.desktop.notifications()),
                "opened": len(self.home.opened()), "dialogs": len(self.dialogs(program))}

    # -- the user's pointer ----------------------------------------------------------------
    def drag(self, caller):
        """Holds the primary button down on the caller's window, makes the call, moves the
        pointer by DRAG and lets go: the window follows only if the drag was started."""
        display = self.screen.display
        x, y = caller.window.position()
        _width, height = caller.window.size()
        start = (x + 12, y + height - 12)  # a corner of the page with nothing to click on
        self.screen.move_pointer(*start)
        xtest.fake_input(display, X.ButtonPress, 1)
        display.sync()
        try:
            outcome = caller.call(COMMANDS["drag"])
            time.sleep(0.5)  # the window manager takes the pointer
            for step in range(1, 11):
                self.screen.move_pointer(start[0] + DRAG[0] * step / 10,
                                         start[1] + DRAG[1] * step / 10)
                time.sleep(0.03)
            # The window follows the motions it sees once the window manager has taken the
            # pointer, which a loaded machine can delay well past the call's answer: keep
            # nudging around the end point for a while, ending on it.
            nudges = 15 if outcome.get("settled") == "resolved" else 1
            for _ in range(nudges):
                time.sleep(0.1)
                self.screen.move_pointer(start[0] + DRAG[0] - 1, start[1] + DRAG[1])
                time.sleep(0.05)
                self.screen.move_pointer(start[0] + DRAG[0], start[1] + DRAG[1])
            time.sleep(0.2)
        finally:
            xtest.fake_input(display, X.ButtonRelease, 1)
            display.sync()
        return outcome

    def moved_soon(self, window, place):
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline:
            if window.outer_position() != place:
                return True
            time.sleep(0.1)
        return False

    # -- one row of the table --------------------------------------------------------------
    def play_row(self, program, caller):
        row = MATRIX[caller.row]
        before = self.state(program)
        plain = caller.window.icons()
        for column in PLAY_ORDER:
            with self.subTest(row=caller.row, call=column):
                command = COMMANDS[column]
                place = caller.window.outer_position()
                if column == "drag":
                    outcome = self.drag(caller)
                    if row[column] == "A" and not self.moved_soon(caller.window, place):
                        # On a loaded machine the window manager now and then misses a move it
                        # was asked for while the button was held (the program answered; the
                        # window never moved). A second drag tells that apart from a refusal.
                        outcome = self.drag(caller)
                else:
                    outcome = caller.call(command, caller.args(column))
                if row[column] == "A":
                    self.assertEqual(outcome, {"settled": "resolved", "value": None})
                    self.took_effect(program, caller, column, place, plain)
                elif caller.wait and outcome == {"settled": "not yet"}:
                    pass  # the row's note: its test reads the outcome later
                else:
                    self.assertEqual(outcome, {"settled": "rejected",
                                               "error": caller.expected_refusal(command)})
                    if column == "drag":
                        time.sleep(0.5)
                        self.assertEqual(caller.window.outer_position(), place,
                                         "a refused drag moved the window")
        if caller.web_interfaces:
            with self.subTest(row=caller.row, call="web interfaces"):
                self.assertEqual({row["notify"], row["set_badge"]}, {"R"})
                self.assertTrue(caller.doc.eval(page_call("web_interfaces"), timeout=20),
                                "the page has the desktop object")
        # What a refused call might have set off has had time to show.
        time.sleep(1.5)
        after = self.state(program)
        with self.subTest(row=caller.row, call="nothing else changed"):
            self.assertTrue(caller.window.mapped(), "the window is still there")
            self.assertEqual(caller.window.icons(), plain, "the icon of the calling window")
            self.assertEqual(after["dialogs"], 0, "no dialog left open")
            admitted = {c for c, v in row.items() if v == "A"}
            self.assertEqual(after["notifications"],
                             before["notifications"] + ("notify" in admitted))
            self.assertEqual(after["opened"], before["opened"] + ("open_outside" in admitted))
            for label, (icons, position, maximized, mapped) in before["windows"].items():
                now = after["windows"].get(label)
                self.assertIsNotNone(now, f"the window {label} is gone")
                self.assertEqual(now[0], icons, f"the icon of {label}")
                self.assertEqual(now[2], maximized, f"maximized state of {label}")
                self.assertEqual(now[3], mapped, f"whether {label} is shown")
                if "drag" not in admitted:
                    self.assertEqual(now[1], position, f"the place of {label}")

    def took_effect(self, program, caller, column, place, plain):
        """Waits for an admitted call's effect, then undoes what would spill into the next
        cells (the dot, the maximized window, the open dialog)."""
        window, row = caller.window, caller.row
        if column == "notify":
            self.wait_for(lambda: any(n["summary"] == f"matriz {row}"
                                      for n in self.desktop.notifications()),
                          10, "the notification on the server")
        elif column == "open_outside":
            self.wait_for(lambda: any(f"https://{FOREIGN_HOST}/matriz/{row}" in o["uris"]
                                      for o in self.home.opened()),
                          10, "the address handed to the default handler")
        elif column == "set_badge":
            self.wait_for(lambda: dotted(window.icons(), plain), 10, "the dot on the icon")
            self.assertEqual(caller.call("set_badge", {"count": 0})["settled"], "resolved")
            self.wait_for(lambda: window.icons() == plain, 10, "the plain icon back")
        elif column == "print":
            dialog = self.wait_for(lambda: next(iter(self.dialogs(program)), None), 15,
                                   "the print dialog")
            owner = self.screen.prop(dialog.window, "WM_TRANSIENT_FOR", Xatom.WINDOW)[0]
            self.assertEqual(owner, window.id, "the dialog belongs to the calling window")
            dialog.close()
            self.wait_for(lambda: not self.dialogs(program), 10, "the print dialog to close")
        elif column == "drag":
            moved = (place[0] + DRAG[0], place[1] + DRAG[1])
            try:
                self.wait_for(lambda: window.outer_position() == moved, 5, "the window to move")
            except AssertionError:
                self.fail(f"the window did not follow the pointer from {place} to {moved}: "
                          f"it is at {window.outer_position()}")
        elif column == "maximize":
            self.wait_for(window.maximized, 10, "the window to maximize")
            self.assertEqual(caller.call(COMMANDS["maximize"])["settled"], "resolved")
            self.wait_for(lambda: not window.maximized(), 10, "the window restored")

    def play_leaving_row(self, program, caller, target):
        """The row's calls from the caller's pagehide as it goes to `target`, a panel page,
        with the primary button held on the window meanwhile; answers the target's document.
        Refused cells only: an admitted call here would be a fault whatever the table says."""
        self.assertEqual(set(MATRIX[caller.row].values()), {"R"})
        before = self.state(program)
        place = caller.window.outer_position()
        calls = [[COMMANDS[c], caller.args(c)] for c in PLAY_ORDER]
        display = self.screen.display
        x, y = caller.window.position()
        _width, height = caller.window.size()
        start = (x + 12, y + height - 12)
        self.screen.move_pointer(*start)
        since = self.sites.mark()
        xtest.fake_input(display, X.ButtonPress, 1)
        display.sync()
        try:
            caller.doc.eval(page_call("leaving", calls, target))
            self.sites.wait_event("called-on-pagehide", since, doc=caller.doc.id)
            path = urllib.parse.urlsplit(target).path
            arrived = self.sites.wait_doc(host=self.panel_host, path=path, frame="top")
            time.sleep(0.5)
            self.screen.move_pointer(start[0] + DRAG[0], start[1] + DRAG[1])
            time.sleep(0.3)
        finally:
            xtest.fake_input(display, X.ButtonRelease, 1)
            display.sync()
        time.sleep(1.5)
        with self.subTest(row=caller.row, call="nothing changed"):
            self.assertEqual(caller.window.outer_position(), place, "the window moved")
            self.assertEqual(self.state(program), before)
        return arrived

    # -- the rows --------------------------------------------------------------------------
    def test_pages_in_the_main_window(self):
        program, main, panel = self.start_on()
        self.play_row(program, Caller("panel_in_main", panel, main))

        panel.navigate(f"https://{FOREIGN_HOST}/pagina")
        foreign = self.sites.wait_doc(host=FOREIGN_HOST, path="/pagina", frame="top")
        foreign.wait_event("load")
        self.play_row(program, Caller("foreign_in_main", foreign, main, web_interfaces=True))
        self.play_row(program, Caller("forged_request", foreign, main, refusal=[], forged=True))

        # Back to the panel: the same document wakes up from the page cache, with no new
        # start of a document for the channel to see.
        since = self.sites.mark()
        foreign.eval("history.back(); null")
        shown = panel.wait_event("pageshow", since)
        self.assertTrue(shown["data"]["persisted"], "the panel came back from the page cache")
        self.wait_for(panel.live, 10, "the restored panel to reconnect")
        self.play_row(program, Caller("panel_from_back_cache", panel, main))

        panel.navigate(f"http://{self.panel_host}/panel")
        plain = self.sites.wait_doc(host=self.panel_host, path="/panel", frame="top",
                                    scheme="http")
        plain.wait_event("load")
        self.play_row(program, Caller("panel_over_http", plain, main))

        # Same site as the panel, so no new web process: the page that leaves still shares
        # its process and frame with the panel page that replaces it.
        plain.navigate(f"https://other.{self.panel_host}/pagina")
        other = self.sites.wait_doc(host=f"other.{self.panel_host}", path="/pagina",
                                    frame="top")
        other.wait_event("load")
        panel = self.play_leaving_row(program, Caller("leaving_for_panel", other, main),
                                      f"https://{self.panel_host}/panel/depois")

        panel.navigate(f"https://{FOREIGN_HOST}/outra")
        foreign = self.sites.wait_doc(host=FOREIGN_HOST, path="/outra", frame="top")
        foreign.wait_event("load")
        # The foreign page sends itself, through a redirect, to a panel address that takes its
        # time: the view already names the panel while the foreign page still runs and calls.
        slow = f"https://{self.panel_host}/_e2e/slow?seconds=15"
        hop = f"https://{FOREIGN_HOST}/_e2e/redirect?to=" + urllib.parse.quote(slow, safe="")
        since = self.sites.mark()
        foreign.eval(f"location.href = {json.dumps(hop)}; null")
        self.wait_for(lambda: self.sites.requests(since, harness=True, host=self.panel_host,
                                                  path="/_e2e/slow"),
                      10, "the redirect to the slow panel address")
        self.play_row(program, Caller("redirect_to_slow_panel", foreign, main))
        self.assertTrue(foreign.live(), "the calls came from the foreign page, still loading")

    def test_frames_and_popups_of_the_panel(self):
        program, main, panel = self.start_on()
        panel.navigate(f"https://{self.panel_host}/panel/frames")
        frames = self.panel_doc(path="/panel/frames")
        frames.wait_event("load")
        same = self.sites.wait_doc(host=self.panel_host, path="/panel/frame-child", frame="child")
        cross = self.sites.wait_doc(host=FOREIGN_HOST, path="/frame-child", frame="child")
        self.play_row(program, Caller("same_origin_frame", same, main,
                                      reach="parent.__pravelaHost"))
        self.play_row(program, Caller("cross_origin_frame", cross, main,
                                      reach="(window.__pravelaHost || parent.__pravelaHost)",
                                      refusal="SecurityError", web_interfaces=True))

        # A panel page in a popup, away from the main window's corner that the drags use. The
        # user's click opens it: a page that holds a foreign frame gets no window from a script
        # on its own, since the engine does not say which of its documents asks.
        frames.eval(page_call("open_button", [f"https://{self.panel_host}/panel/clientes", "matriz",
                                              "width=360,height=260,left=0,top=0"]))
        self.click_element(main, frames, "#e2e-open")
        popup_window = self.window_labelled(program, "popup-0")
        popup = self.sites.wait_doc(host=self.panel_host, path="/panel/clientes", frame="top")
        popup.wait_event("load")
        self.play_row(program, Caller("popup", popup, popup_window, refusal="TypeError",
                                      web_interfaces=True))
        self.play_row(program, Caller("same_origin_popup", popup, main,
                                      reach="opener.__pravelaHost"))

        # The popup keeps the panel's object; the main window goes to a foreign page and the
        # panel's document sleeps in the page cache. The engine runs none of a sleeping
        # document's promise jobs: the promises its object hands out settle when it wakes.
        popup.eval("window.kept = opener.__pravelaHost; null")
        frames.navigate(f"https://{FOREIGN_HOST}/pagina")
        foreign = self.sites.wait_doc(host=FOREIGN_HOST, path="/pagina", frame="top")
        foreign.wait_event("load")
        caller = Caller("kept_after_navigation", popup, main, reach="window.kept",
                        refusal="the calling page is gone", wait=2)
        self.play_row(program, caller)
        since = self.sites.mark()
        foreign.eval("history.back(); null")
        self.assertTrue(frames.wait_event("pageshow", since)["data"]["persisted"])
        late = self.wait_for(lambda: (lambda got: got if len(got) >= len(COLUMNS) else None)(
            popup.eval("window.e2eLate || []")), 10, "every kept call to settle")
        self.assertCountEqual(late, [[COMMANDS[c], caller.refusal] for c in COLUMNS])

        frames.navigate(f"https://{self.panel_host}/panel/coop")
        swapped = self.panel_doc(path="/panel/coop")
        swapped.wait_event("load")
        self.play_row(program, Caller("panel_after_process_swap", swapped, main))

    def test_backoffice_window_and_pages_out_of_their_window(self):
        program, main, panel = self.start_on()
        self.click_element(main, panel, "#to-backoffice-page")
        office = self.sites.wait_doc(host=self.backoffice_host, path="/clientes", frame="top")
        office.wait_event("load")
        backoffice = self.window_labelled(program, "backoffice")
        self.wait_for(lambda: not main.mapped(), 10, "the main window to hide")
        self.play_row(program, Caller("backoffice_in_backoffice", office, backoffice))

        # The two rows that cannot be played: whatever road a page takes to put a page of the
        # other site in its window, the page lands in its own site's window and the caller's
        # page stays where it was.
        caller = office
        for row, host, path, home, away in (
                ("panel_in_backoffice", self.panel_host, "/panel/matriz", main, backoffice),
                ("backoffice_in_main", self.backoffice_host, "/matriz", backoffice, main)):
            with self.subTest(row=row, call="unplayable"):
                self.assertTrue(NOTES[row].startswith("unplayable"))
                for road in ("script", "redirect"):
                    landed = self.send_away(caller, host, f"{path}-{road}", road)
                    self.wait_for(lambda: home.visible() and not away.mapped(), 10,
                                  f"the {road} road to end in the page's own window")
                    self.assertEqual(landed.eval("document.visibilityState"), "visible")
                    self.assertTrue(caller.live(), f"the {road} road moved the caller's page")
                caller = landed

    def send_away(self, page, host, path, road):
        """`page` goes to https://host/path by a script navigation, or by a redirect of its
        own site; answers the document that loaded there."""
        target = f"https://{host}{path}"
        if road == "redirect":
            target = (f"https://{page.record['host']}/_e2e/redirect?to=" +
                      urllib.parse.quote(target, safe=""))
        page.navigate(target)
        return self.sites.wait_doc(host=host, path=path, frame="top")
