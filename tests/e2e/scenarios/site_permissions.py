"""A panel page that asks for the computer's location gets a question in Portuguese naming the
site and what it wants; the answer is remembered for the site across restarts, in a file of the
configuration folder; a file that does not read is kept aside and the site asked again; pages
that are not the program's own are refused without a question; the permission query agrees."""

import json
import os

from harness.scenario import Scenario

# The page's view of its location request: 1 is a refusal; after a yes the test world has no
# location service, so 2 (position unavailable) or a position.
LOCATE = """new Promise(function (resolve) {
  navigator.geolocation.getCurrentPosition(function () { resolve('position'); },
    function (e) { resolve(e.code === 1 ? 'denied' : 'allowed'); }, {timeout: 8000});
})"""
QUERY = "navigator.permissions.query({name: '%s'}).then(function (s) { return s.state; })"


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
