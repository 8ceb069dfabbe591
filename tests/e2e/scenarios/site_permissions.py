"""A panel page that asks for the computer's location gets a question in Portuguese naming the
site and what it wants; the answer is remembered for the site across restarts, in a file of the
configuration folder; a file that does not read is kept aside and the site asked again; pages
that are not the program's own are refused without a question; the permission query agrees.
The document that asks is judged, not the window's page: a foreign frame inside the panel, or a
foreign page while a panel load is starting, is refused without a question whatever the panel
was allowed. One question at a time per window, modal to it, gone with the window or page."""

import json
import os
import time

from Xlib import Xatom

from harness.hosts import FOREIGN_HOST
from harness.scenario import Scenario

# The page's view of its location request: 1 is a refusal; after a yes the test world has no
# location service, so 2 (position unavailable) or a position.
LOCATE = """new Promise(function (resolve) {
  navigator.geolocation.getCurrentPosition(function () { resolve('position'); },
    function (e) { resolve(e.code === 1 ? 'denied' : 'allowed'); }, {timeout: 8000});
})"""
QUERY = "navigator.permissions.query({name: '%s'}).then(function (s) { return s.state; })"

# A button in the document's corner whose click reads the clipboard: what the page got ("read")
# or the error's name, in window.e2eClip.
CLIPBOARD_BUTTON = """
(() => {
  const button = document.createElement('button');
  button.id = 'e2e-clip';
  button.textContent = 'colar';
  button.style.cssText = 'position:fixed;left:4px;top:4px;width:120px;height:40px;z-index:9';
  button.onclick = () => {
    window.e2eClip = 'pending';
    navigator.clipboard.readText().then(() => { window.e2eClip = 'read'; },
      (error) => { window.e2eClip = error.name; });
  };
  document.body.append(button);
  return null;
})()
"""

# Six frames of the panel's own origin ask for the location at once; their answers gather in
# window.located.
SIX_ASKERS = """
(() => {
  window.located = [];
  for (let i = 0; i < 6; i++) {
    const frame = document.createElement('iframe');
    document.body.append(frame);
    frame.contentWindow.navigator.geolocation.getCurrentPosition(
      () => window.located.push('position'),
      (e) => window.located.push(e.code === 1 ? 'denied' : 'allowed'), {timeout: 8000});
  }
  return null;
})()
"""

# Selects the page's first heading, for a real Ctrl+C to put panel text in the clipboard.
SELECT_HEADING = """
(() => {
  const range = document.createRange();
  range.selectNodeContents(document.querySelector('h2'));
  getSelection().removeAllRanges();
  getSelection().addRange(range);
  return getSelection().toString();
})()
"""


class SitePermissions(Scenario):
    def file(self):
        return os.path.join(self.home.config, self.home.identifier, "site-permissions.json")

    def question(self, program, main):
        for window in self.screen.toplevels(program.pid):
            if window.id != main.id and window.mapped():
                return window
        return None

    def ask_location(self, program, window, answer_key=None):
        """Starts the request; answers the question with Alt+`answer_key` when one comes."""
        doc = self.panel_doc()
        doc.wait_event("load")
        doc.eval("window.located = null; (%s).then(function (r) { window.located = r; }); 1"
                 % LOCATE)
        if answer_key is not None:
            dialog = self.wait_for(lambda: self.question(program, window), 10, "the question")
            self.world.screenshot(f"permission-question-{answer_key}")
            self.assertEqual(dialog.title, "Permissão do site")
            dialog.activate()
            self.screen.press("Alt_L", answer_key)
        return self.wait_for(lambda: doc.eval("window.located"), 20, "the page's answer"), doc

    def test_a_question_answered_both_ways_is_remembered_per_site(self):
        site = f"https://{self.world.panel_host}"
        for answer_key, seen, remembered in (("b", "denied", "deny"), ("p", "allowed", "allow")):
            with self.subTest(remembered):
                for earlier in self.programs:
                    earlier.stop()
                if os.path.exists(self.file()):
                    os.remove(self.file())
                program, window = self.start_and_show()
                doc = self.panel_doc()
                doc.wait_event("load")
                self.assertEqual(doc.eval(QUERY % "geolocation"), "prompt")
                result, _doc = self.ask_location(program, window, answer_key)
                self.assertEqual(result, seen)
                with open(self.file(), encoding="utf-8") as f:
                    saved = json.load(f)
                self.assertEqual(saved["sites"][site]["geolocation"], remembered)
                program.terminate()

                # The next start answers from the file, without a question.
                program, window = self.start_and_show()
                result, doc = self.ask_location(program, window)
                self.assertEqual(result, seen)
                self.assertIsNone(self.question(program, window))
                self.assertEqual(doc.eval(QUERY % "geolocation"),
                                 "granted" if remembered == "allow" else "denied")

    def test_notifications_query_agrees_with_the_bridge(self):
        program, _window = self.start_and_show()
        doc = self.panel_doc()
        doc.wait_event("load")
        self.assertEqual(doc.eval("Notification.permission"), "granted")
        self.assertEqual(doc.eval(QUERY % "notifications"), "granted")
        self.assertTrue(program.running())

    def test_an_unreadable_file_is_kept_aside_and_the_site_asked_again(self):
        os.makedirs(os.path.dirname(self.file()), exist_ok=True)
        with open(self.file(), "w", encoding="utf-8") as f:
            f.write("{ isto não é JSON")
        # One kept aside by an earlier start stays as it is.
        with open(self.file() + ".invalid", "w", encoding="utf-8") as f:
            f.write("{ recusado antes")
        program, window = self.start_and_show()
        result, _doc = self.ask_location(program, window, "b")
        self.assertEqual(result, "denied")
        with open(self.file() + ".invalid", encoding="utf-8") as f:
            self.assertEqual(f.read(), "{ recusado antes")
        with open(self.file() + ".invalid-2", encoding="utf-8") as f:
            self.assertEqual(f.read(), "{ isto não é JSON")
        with open(self.file(), encoding="utf-8") as f:
            self.assertEqual(json.load(f)["sites"][f"https://{self.world.panel_host}"],
                             {"geolocation": "deny"})
        program.terminate()
        self.assertIn("site-permissions.json", program.output())

    # -- the document that asks ------------------------------------------------------------
    def write_answers(self, answers):
        os.makedirs(os.path.dirname(self.file()), exist_ok=True)
        with open(self.file(), "w", encoding="utf-8") as f:
            json.dump({"version": 1, "sites": answers}, f)

    def read_clipboard_in_frame(self, window, page, frame):
        """A real click in `frame` (a frame of `page`) on a button that reads the clipboard;
        answers what the frame got, or "pending" while a question holds it."""
        frame.eval(CLIPBOARD_BUTTON)
        self.click_in_frame(window, page, "#frame-cross", frame, "#e2e-clip")
        try:
            return self.wait_for(
                lambda: (lambda got: got if got not in (None, "pending") else None)(
                    frame.eval("window.e2eClip || null")), 10, "the frame's clipboard read")
        except AssertionError:
            return frame.eval("window.e2eClip || null")

    def test_a_foreign_frame_in_the_panel_is_refused_whatever_the_panel_was_allowed(self):
        panel_site = f"https://{self.world.panel_host}"
        allowed = {"geolocation": "allow", "clipboard-read": "allow", "notifications": "allow"}
        for remembered in ({}, {panel_site: allowed}):
            with self.subTest(remembered=bool(remembered)):
                for earlier in self.programs:
                    earlier.stop()
                self.write_answers(remembered)
                with open(self.file(), encoding="utf-8") as f:
                    before = f.read()
                program, main, frames = self.start_on("/panel/frames")
                cross = self.sites.wait_doc(host=FOREIGN_HOST, path="/frame-child",
                                            frame="child")
                cross.wait_event("load")
                # Panel text in the clipboard, copied as the user would.
                self.assertTrue(frames.eval(SELECT_HEADING))
                self.screen.press("Control_L", "c")
                time.sleep(0.5)
                self.assertEqual(cross.eval(LOCATE, timeout=20), "denied")
                self.assertEqual(cross.eval("Notification.requestPermission()"), "denied")
                self.assertEqual(self.read_clipboard_in_frame(main, frames, cross),
                                 "NotAllowedError")
                self.assertEqual(cross.eval(QUERY % "geolocation"), "denied")
                time.sleep(1)
                self.assertIsNone(self.question(program, main), "a question for the frame")
                with open(self.file(), encoding="utf-8") as f:
                    self.assertEqual(f.read(), before, "the file of answers changed")
                program.terminate()

    def test_a_foreign_page_is_not_the_panel_while_a_panel_load_is_held_back(self):
        panel_host = self.world.panel_host
        self.write_answers({f"https://{panel_host}": {"geolocation": "allow"}})
        program, main = self.start_and_show()
        panel = self.panel_doc()
        panel.wait_event("load")
        panel.navigate(f"https://{FOREIGN_HOST}/pagina")
        foreign = self.sites.wait_doc(host=FOREIGN_HOST, path="/pagina", frame="top")
        foreign.wait_event("load")
        since = self.sites.mark()
        self.sites.set_fault(panel_host, "slow")
        try:
            second = self.start_program("pravela://panel/clientes/5", name="second")
            self.assert_ended_cleanly(second, 0)
            self.wait_for(lambda: self.sites.requests(since, host=panel_host,
                                                      path="/panel/clientes/5"),
                          10, "the panel load to start")
            self.assertEqual(foreign.eval(LOCATE, timeout=20), "denied")
            self.assertTrue(foreign.live(), "the foreign page was still the one asking")
            self.assertIsNone(self.question(program, main), "a question for the foreign page")
        finally:
            self.sites.set_fault(panel_host, None)

    def test_one_question_at_a_time_modal_to_its_window_and_gone_with_it(self):
        program, main = self.start_and_show()
        panel = self.panel_doc()
        panel.wait_event("load")
        # Six documents of the panel's origin ask at once (one document asks only once).
        panel.eval(SIX_ASKERS)
        dialog = self.wait_for(lambda: self.question(program, main), 10, "the question")
        time.sleep(2)
        questions = [w for w in self.screen.toplevels(program.pid)
                     if w.id != main.id and w.mapped()]
        self.assertEqual(len(questions), 1, "one question for six requests")
        self.assertEqual(self.screen.prop(dialog.window, "WM_TRANSIENT_FOR", Xatom.WINDOW)[0],
                         main.id)
        self.assertIn("MODAL", dialog.net_state())
        dialog.activate()
        self.screen.press("Alt_L", "b")
        self.assertEqual(self.wait_for(lambda: (lambda got: got if len(got) == 6 else None)(
            panel.eval("window.located")), 20, "six answers"), ["denied"] * 6)
        os.remove(self.file())
        program.terminate()

        # The page leaves, then the window goes out of sight: each time the open question is
        # answered "no" for now, closes, and nothing is remembered.
        program, main = self.start_and_show()
        panel = self.panel_doc()
        panel.wait_event("load")
        panel.eval("window.located = null; (%s).then(function (r) { window.located = r; }); 1"
                   % LOCATE)
        self.wait_for(lambda: self.question(program, main), 10, "the question")
        panel.navigate(f"https://{panel.record['host']}/panel/clientes")
        self.wait_for(lambda: self.question(program, main) is None, 10, "the question to go")
        clients = self.panel_doc(path="/panel/clientes")
        clients.wait_event("load")
        clients.eval("window.located = null; (%s).then(function (r) { window.located = r; }); 1"
                     % LOCATE)
        self.wait_for(lambda: self.question(program, main), 10, "the question")
        # The page sends itself to the backoffice: its window takes the place of the main one.
        clients.eval(f"location.href = 'https://backoffice.{self.world.panel_host}/clientes'; 1")
        self.wait_for(lambda: not main.mapped(), 10, "the main window to hide")
        self.wait_for(lambda: self.question(program, main) is None or
                      self.question(program, main).role() == "backoffice", 10,
                      "the question to go")
        self.assertEqual(self.wait_for(lambda: clients.eval("window.located"), 10,
                                       "the page's answer"), "denied")
        self.assertFalse(os.path.exists(self.file()) and "geolocation" in open(
            self.file(), encoding="utf-8").read(), "an answer was remembered")
