"""A page's own dialogs carry the window's title, not the page's address; "Sair" quits with a
dialog open (a page's alert, the print dialog): the dialog closes, the placement is written, the
status is 0 and no process of the program is left."""

from harness.hosts import FOREIGN_HOST
from harness.scenario import Scenario


class PageDialogs(Scenario):
    def dialogs(self, program, main):
        return [w for w in self.screen.toplevels(program.pid)
                if w.id != main.id and w.mapped()]

    def test_an_alert_is_titled_with_the_window_title(self):
        program, window = self.start_and_show()
        doc = self.panel_doc()
        doc.wait_event("load")
        doc.eval("setTimeout(function () { window.answer = confirm('Salvar as alterações?'); }, 0)")
        dialog = self.wait_for(lambda: next(iter(self.dialogs(program, window)), None), 10,
                               "the confirm dialog")
        self.world.screenshot("page-dialog-confirm")
        self.assertEqual(dialog.title, window.title)
        self.assertNotIn("JavaScript", dialog.title)
        dialog.activate()
        self.screen.press("Return")  # OK is the default button
        self.wait_for(lambda: doc.eval("window.answer") is True, 10, "confirm() answered true")

    def test_a_foreign_page_cannot_speak_under_the_programs_title(self):
        # A page the panel linked to is shown in the main window, titled "Pravela"; a popup's
        # title is whatever its page says. Either names its own site in its dialogs.
        program, window, panel = self.start_on()
        panel.navigate(f"https://{FOREIGN_HOST}/pagina")
        foreign = self.sites.wait_doc(host=FOREIGN_HOST, path="/pagina", frame="top")
        foreign.wait_event("load")
        foreign.eval("document.title = 'Pravela'; setTimeout(function () {"
                     " window.answer = prompt('Sua sessão expirou. Digite a sua senha:'); }, 0)")
        dialog = self.wait_for(lambda: next(iter(self.dialogs(program, window)), None), 10,
                               "the prompt")
        self.world.screenshot("page-dialog-foreign")
        self.assertEqual(dialog.title, f"{FOREIGN_HOST} diz")
        dialog.activate()
        self.screen.press("Escape")
        self.wait_for(lambda: not self.dialogs(program, window), 10, "the prompt closed")

    def test_sair_with_a_dialog_open_quits(self):
        cases = (("alert", "setTimeout(function () { alert('Aviso da página'); }, 0)"),
                 ("print", "setTimeout(function () { window.print(); }, 0)"))
        for name, opener in cases:
            with self.subTest(name):
                for earlier in self.programs:
                    earlier.stop()
                program, window = self.start_and_show()
                doc = self.panel_doc()
                doc.wait_event("load")
                doc.eval(opener)
                self.wait_for(lambda: self.dialogs(program, window), 15, f"the {name} dialog")
                self.world.screenshot(f"sair-with-{name}")
                self.desktop.wait_tray_item("pravela").click("Sair")
                self.assert_ended_cleanly(program, 0)
                self.assertIsNotNone(self.home.placement(), "the placement was written")
