#!/usr/bin/python3
"""The sample program end to end under Wine, with the stand-in web view (run inside xvfb-run).

The program is copied into a folder of its own beside the stand-in WebView2Loader.dll; the test
plays the pages through the stand-in's command file and reads what the program did from its event
log (tests/windows/standin/standin.hpp). PRAVELA_WINE_RUN and PRAVELA_WINE_PREFIX name the Wine
runner and prefix, PRAVELA_WINDOWS_PROGRAM the sample program, PRAVELA_STANDIN_DLL the stand-in.
"""

import glob
import json
import os
import shutil
import subprocess
import tempfile
import time
import unittest

RUN = os.environ["PRAVELA_WINE_RUN"]
PREFIX = os.environ["PRAVELA_WINE_PREFIX"]
PROGRAM = os.environ["PRAVELA_WINDOWS_PROGRAM"]
STANDIN = os.environ["PRAVELA_STANDIN_DLL"]
IDENTIFIER = "test.pravela.desktop"
PANEL = "https://pravela.test/panel"
BACKOFFICE = "https://backoffice.pravela.test/"

# COREWEBVIEW2 enumerations, as WebView2.h numbers them.
STATUS_UNKNOWN, STATUS_CERTIFICATE_INVALID, STATUS_CANNOT_CONNECT = 0, 5, 12
STATUS_NAME_NOT_RESOLVED, STATUS_CANCELED = 13, 14
PERMISSION_CAMERA, PERMISSION_GEOLOCATION, PERMISSION_NOTIFICATIONS = 2, 3, 4
PERMISSION_DEFAULT, PERMISSION_ALLOW, PERMISSION_DENY = 0, 1, 2
DOWNLOAD_COMPLETED = 2
VK_F11, VK_ESCAPE = 0x7A, 0x1B


def wine(args):
    return [RUN, PREFIX, "--"] + list(args)


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def user_folder():
    users = os.path.join(PREFIX, "drive_c", "users")
    for name in os.listdir(users):
        if name != "Public" and os.path.isdir(os.path.join(users, name, "AppData")):
            return os.path.join(users, name)
    raise AssertionError("no user folder in the Wine prefix")


def wait_for(predicate, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = predicate()
        if found:
            return found
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


class Process:
    """One process that loaded the stand-in: its event log and its command file."""

    def __init__(self, folder, pid):
        self.events_file = os.path.join(folder, "events-%d.jsonl" % pid)
        self.commands_file = os.path.join(folder, "commands-%d.jsonl" % pid)
        self.seq = 0

    def events(self):
        with open(self.events_file, encoding="utf-8") as source:
            return [json.loads(line) for line in source if line.endswith("\n")]

    def find(self, kind, after=0, **fields):
        """The events of `kind` whose fields match, from the `after`-th event on."""
        return [event for event in self.events()[after:] if event["e"] == kind
                and all(event.get(key) == value for key, value in fields.items())]

    def wait(self, kind, timeout=30, after=0, **fields):
        return wait_for(lambda: self.find(kind, after, **fields), timeout,
                        "%s %r in %s" % (kind, fields, self.events_file))[0]

    def mark(self):
        return len(self.events())

    def send(self, command, timeout=30, **fields):
        """Sends a command and waits until the stand-in has run it (and its handlers)."""
        self.seq += 1
        fields.update({"do": command, "seq": self.seq})
        with open(self.commands_file, "a", encoding="utf-8") as sink:
            sink.write(json.dumps(fields) + "\n")
        self.wait("done", timeout, seq=self.seq)


class Program:
    """The sample program under Wine, started from its own folder beside the stand-in."""

    def __init__(self, case, *args, first=()):
        self.case = case
        self.proc = subprocess.Popen(
            wine([case.exe] + list(args)), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            text=True, env=dict(os.environ, WINEDEBUG="-all",
                                PRAVELA_STANDIN=windows_path(case.channel),
                                PRAVELA_STANDIN_FIRST=json.dumps(list(first))))
        self.standin = None

    def attach(self, timeout=60):
        """Waits for this process's own event log to appear."""
        known = set(self.case.logs_seen)

        def new_log():
            fresh = sorted(set(glob.glob(os.path.join(self.case.channel, "events-*.jsonl")))
                           - known)
            return fresh[0] if fresh else None
        path = wait_for(new_log, timeout, "the program to load the stand-in")
        self.case.logs_seen.add(path)
        pid = int(os.path.basename(path)[len("events-"):-len(".jsonl")])
        self.standin = Process(self.case.channel, pid)
        return self.standin

    def output(self):
        return self.proc.communicate(timeout=60)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.communicate()


class ProgramCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="pravela-wine-program-")
        app = os.path.join(cls.folder, "app")
        os.makedirs(app)
        cls.exe = os.path.join(app, os.path.basename(PROGRAM))
        shutil.copy(PROGRAM, cls.exe)
        shutil.copy(STANDIN, os.path.join(app, "WebView2Loader.dll"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def setUp(self):
        self.channel = tempfile.mkdtemp(dir=self.folder)
        self.logs_seen = set()
        self.programs = []
        self.user = user_folder()
        for kind in ("Roaming", "Local"):
            shutil.rmtree(os.path.join(self.user, "AppData", kind, IDENTIFIER),
                          ignore_errors=True)

    def tearDown(self):
        for program in self.programs:
            program.stop()
        # The next test's program must not find this one's single-instance window.
        subprocess.run([RUN, PREFIX, "--", "cmd", "/c", "exit", "0"], capture_output=True,
                       timeout=60)

    def start(self, *args, first=()):
        program = Program(self, *args, first=first)
        self.programs.append(program)
        return program

    def start_on_panel(self, *args):
        """Starts the program and lets the panel's first load commit; answers its log."""
        program = self.start(*args)
        page = program.attach()
        page.wait("committed", timeout=90, view=1)
        return program, page

    def hello(self, page, view=1, source=PANEL, token="t1"):
        """What the channel script posts at a document's start."""
        page.send("message", view=view, source=source, json={"kind": "hello", "token": token})

    def call(self, page, command, args, view=1, source=PANEL, token="t1", call_id=1):
        page.send("message", view=view, source=source,
                  json={"kind": "call", "token": token, "id": call_id, "command": command,
                        "args": json.dumps(args)})

    def answers(self, page, after=0, view=1):
        return [dict(json.loads(event["json"]), document=event["document"])
                for event in page.find("posted", after, view=view)]


class StartupTests(ProgramCase):
    def test_the_panel_window_starts_with_its_view_settings_and_scripts(self):
        program, page = self.start_on_panel()
        page.wait("completed", view=1, success=True)
        page.send("window", view=1)
        window = page.wait("window", view=1)
        self.assertTrue(window["visible"])
        self.assertEqual(window["title"], "Pravela")
        settings = {event["name"]: event["value"] for event in page.find("setting", view=1)}
        self.assertEqual(settings["IsWebMessageEnabled"], True)
        self.assertEqual(settings["AreHostObjectsAllowed"], False)
        scripts = [event["source"] for event in page.find("script", view=1)]
        self.assertGreaterEqual(len(scripts), 2)
        self.assertIn("chrome.webview", scripts[0])  # the channel first, then the page scripts
        # The first address is asked for only once every script is in.
        kinds = [event["e"] for event in page.events() if event["e"] in ("script", "navigate")]
        self.assertEqual(kinds[-1], "navigate")
        self.assertEqual(page.find("navigate", view=1)[0]["uri"], PANEL)
        starting = page.find("navigation-starting", view=1)[0]
        self.assertEqual((starting["uri"], starting["cancelled"]), (PANEL, False))

    def test_the_tray_icon_is_added_and_sair_ends_the_program(self):
        program, page = self.start_on_panel()
        added = page.wait("tray", message="add")
        self.assertEqual(added["tip"], "Pravela")
        page.send("tray", gesture="menu")
        self.assertTrue(page.wait("tray-click")["delivered"])
        page.send("choose", text="Sair")
        self.assertEqual(page.wait("menu")["items"],
                         ["Abrir a Pravela", "Permissões dos sites…", "Iniciar com o sistema",
                          "Sair"])
        self.assertEqual(program.proc.wait(timeout=60), 0)
        self.assertTrue(page.find("tray", message="delete"))

    def test_the_window_comes_back_where_it_was_left(self):
        program, page = self.start_on_panel()
        page.send("window", view=1)
        placed = page.wait("window", view=1)["rect"]
        mark = page.mark()
        page.send("move", view=1, rect=[placed[0] + 37, placed[1] + 23, 1100, 760])
        page.send("window", view=1)
        first = page.wait("window", after=mark, view=1)
        self.assertEqual(first["rect"][:2], [placed[0] + 37, placed[1] + 23])
        page.send("tray", gesture="menu")
        page.send("choose", text="Sair")
        self.assertEqual(program.proc.wait(timeout=60), 0)
        again, page = self.start_on_panel()
        page.send("window", view=1)
        self.assertEqual(page.wait("window", view=1)["rect"], first["rect"])
        placement = os.path.join(self.user, "AppData", "Roaming", IDENTIFIER,
                                 ".window-state.json")
        with open(placement) as source:
            self.assertIn("main", json.load(source))


class ViewWiringTests(ProgramCase):
    def test_a_view_that_refuses_one_handler_is_not_used(self):
        program = self.start(first=[{"do": "refuse-handler", "event": "PermissionRequested"}])
        page = program.attach()
        page.wait("handler-refused", timeout=90, event="PermissionRequested")
        # The handlers added before it are taken back, and the view gets no address.
        self.assertEqual(page.wait("closed", view=1)["handlers"], 0)
        self.assertEqual(page.find("navigate", view=1), [])
        self.assertEqual(page.find("script", view=1), [])


class DeepLinkTests(ProgramCase):
    def test_a_second_launch_hands_its_link_to_the_running_program(self):
        program, page = self.start_on_panel()
        mark = page.mark()
        second = subprocess.run(
            wine([self.exe, "pravela://panel/a?x=1"]), capture_output=True, text=True,
            timeout=120, env=dict(os.environ, WINEDEBUG="-all",
                                  PRAVELA_STANDIN=windows_path(self.channel)))
        self.assertEqual(second.returncode, 0, second.stderr)
        page.wait("committed", after=mark, view=1, uri="https://pravela.test/panel/a?x=1")
        self.assertEqual(page.find("controller", after=mark), [])  # no second window


class RoutingTests(ProgramCase):
    def setUp(self):
        super().setUp()
        self.program, self.page = self.start_on_panel()

    def test_a_mail_link_goes_to_the_default_handler_and_the_page_stays(self):
        mark = self.page.mark()
        self.page.send("navigate", view=1, uri="mailto:ana@example.org", user=True)
        starting = self.page.wait("navigation-starting", after=mark)
        self.assertTrue(starting["cancelled"])
        self.assertEqual(self.page.wait("completed", after=mark)["status"], STATUS_CANCELED)
        opened = self.page.wait("opened", after=mark)
        self.assertEqual((opened["verb"], opened["file"]), ("open", "mailto:ana@example.org"))
        self.assertEqual(self.page.find("committed", after=mark), [])

    def test_the_backoffice_gets_its_window_in_the_panels_place(self):
        mark = self.page.mark()
        self.page.send("navigate", view=1, uri=BACKOFFICE + "area", user=True)
        self.assertTrue(self.page.wait("navigation-starting", after=mark)["cancelled"])
        self.page.wait("committed", after=mark, view=2, uri=BACKOFFICE + "area")
        self.page.send("window", view=2)
        self.page.send("window", view=1)
        self.assertTrue(self.page.wait("window", after=mark, view=2)["visible"])
        self.assertFalse(self.page.wait("window", after=mark, view=1)["visible"])
        self.assertEqual(self.page.find("opened", after=mark), [])

    def test_a_popup_keeps_its_opener_through_the_deferral(self):
        mark = self.page.mark()
        self.page.send("new-window", view=1, uri=PANEL + "/popup", user=True)
        answer = self.page.wait("new-window-answer", after=mark)
        self.assertTrue(answer["handled"])
        self.assertTrue(answer["deferred"])
        self.assertGreater(answer["new_view"], 1)
        self.page.wait("committed", after=mark, view=answer["new_view"], uri=PANEL + "/popup")

    def test_a_popup_closes_itself_as_the_user_would(self):
        self.page.send("new-window", view=1, uri=PANEL + "/popup", user=True)
        popup = self.page.wait("new-window-answer")["new_view"]
        self.page.wait("committed", view=popup)
        self.page.send("close-request", view=popup)
        # Every handler the window added is taken back as it goes.
        self.assertEqual(self.page.wait("closed", view=popup)["handlers"], 0)
        self.page.send("window", view=1)
        self.assertTrue(self.page.wait("window", view=1)["visible"])

    def test_a_window_asked_for_a_foreign_address_goes_to_the_default_handler(self):
        mark = self.page.mark()
        self.page.send("new-window", view=1, uri="https://example.org/w", user=True)
        answer = self.page.wait("new-window-answer", after=mark)
        self.assertEqual((answer["handled"], answer["new_view"]), (True, 0))
        self.assertEqual(self.page.wait("opened", after=mark)["file"], "https://example.org/w")
        self.assertEqual(self.page.find("controller", after=mark), [])


class ChannelTests(ProgramCase):
    def setUp(self):
        super().setUp()
        self.program, self.page = self.start_on_panel()
        self.hello(self.page)

    def test_a_panel_call_is_answered_once_to_the_document_that_asked(self):
        mark = self.page.mark()
        self.call(self.page, "set_badge", {"count": 3}, call_id=7)
        answer = wait_for(lambda: self.answers(self.page, mark), 30, "the answer")
        self.assertEqual(answer, [{"token": "t1", "id": 7, "ok": True, "result": "null",
                                   "document": 1}])
        overlay = self.page.wait("overlay", after=mark)
        self.assertTrue(overlay["set"])
        self.assertEqual(overlay["window"], "Pravela")
        time.sleep(1)
        self.assertEqual(len(self.answers(self.page, mark)), 1)

    def test_a_call_from_a_foreign_source_is_refused(self):
        mark = self.page.mark()
        self.call(self.page, "set_badge", {"count": 3}, source="https://example.org/")
        answer = wait_for(lambda: self.answers(self.page, mark), 30, "the answer")[0]
        self.assertFalse(answer["ok"])
        self.assertEqual(self.page.find("overlay", after=mark), [])

    def test_a_call_of_a_document_that_is_gone_reaches_nobody(self):
        self.page.send("navigate", view=1, uri=PANEL + "/b", user=True)
        self.page.wait("committed", view=1, document=2)
        mark = self.page.mark()
        self.call(self.page, "set_badge", {"count": 3})  # the first document's token
        self.hello(self.page, token="t2")
        self.call(self.page, "set_badge", {"count": 0}, token="t2", call_id=2)
        answer = wait_for(lambda: self.answers(self.page, mark), 30, "the answer")
        self.assertEqual([(a["token"], a["id"], a["document"]) for a in answer], [("t2", 2, 2)])
        # The count of the gone document never reached the taskbar (0 leaves it as it was).
        self.assertEqual(self.page.find("overlay", after=mark), [])

    def test_the_panel_maximizes_its_window_and_prints(self):
        mark = self.page.mark()
        self.page.send("window", view=1)
        self.call(self.page, "window.toggle_maximize", None, call_id=1)
        self.call(self.page, "webview.print", None, call_id=2)
        answers = wait_for(lambda: len(self.answers(self.page, mark)) == 2
                           and self.answers(self.page, mark), 30, "the answers")
        self.assertEqual([(a["id"], a["ok"]) for a in answers], [(1, True), (2, True)])
        before = self.page.wait("window", after=mark, view=1)
        mark = self.page.mark()
        self.page.send("window", view=1)
        maximized = self.page.wait("window", after=mark, view=1)
        self.assertNotEqual(maximized["rect"], before["rect"])
        # No ICoreWebView2_16 here: the page's own print().
        self.assertEqual(self.page.find("execute", view=1)[-1]["script"], "window.print();")

    def test_a_notification_reaches_the_notification_area(self):
        mark = self.page.mark()
        self.call(self.page, "notify", {"title": "Novo pedido", "body": "Mesa 4"})
        answer = wait_for(lambda: self.answers(self.page, mark), 30, "the answer")[0]
        self.assertTrue(answer["ok"], answer)
        shown = self.page.wait("tray", after=mark, title="Novo pedido")
        self.assertEqual(shown["body"], "Mesa 4")


class PageEventTests(ProgramCase):
    def setUp(self):
        super().setUp()
        self.program, self.page = self.start_on_panel()

    def downloads(self):
        return os.path.join(self.user, "Downloads")

    def test_a_download_lands_in_downloads_never_over_a_file(self):
        os.makedirs(self.downloads(), exist_ok=True)
        name = "relatorio-%d.txt" % os.getpid()
        target = os.path.join(self.downloads(), name)
        with open(target, "w") as kept:
            kept.write("kept")
        try:
            mark = self.page.mark()
            self.page.send("download", view=1, uri=PANEL + "/r.txt", name=name, content="new")
            answer = self.page.wait("download-answer", after=mark)
            self.assertFalse(answer["cancel"])
            self.assertNotEqual(answer["path"].lower(), windows_path(target).lower())
            self.assertEqual(self.page.wait("download-state", after=mark)["state"],
                             DOWNLOAD_COMPLETED)
            with open(target) as kept:
                self.assertEqual(kept.read(), "kept")
            written = os.path.join(self.downloads(), answer["path"].split("\\")[-1])
            with open(written) as fresh:
                self.assertEqual(fresh.read(), "new")
            self.page.wait("tray", after=mark, title="Download concluído")
        finally:
            for path in glob.glob(os.path.join(self.downloads(), "relatorio-%d*" % os.getpid())):
                os.remove(path)

    def test_a_crashed_page_is_reloaded(self):
        mark = self.page.mark()
        self.page.send("crash", view=1)
        reload = self.page.wait("reload", after=mark, timeout=30)
        self.assertEqual(reload["uri"], PANEL)
        self.page.wait("committed", after=mark, view=1, uri=PANEL, document=2)

    def test_a_page_element_takes_the_whole_monitor_and_gives_it_back(self):
        self.page.send("window", view=1)
        before = self.page.wait("window", view=1)
        mark = self.page.mark()
        self.page.send("full-screen", view=1, on=True)
        self.page.send("window", view=1)
        covering = self.page.wait("window", after=mark, view=1)
        self.assertEqual(covering["rect"], covering["monitor"])
        self.assertFalse(covering["framed"])
        mark = self.page.mark()
        self.page.send("full-screen", view=1, on=False)
        self.page.send("window", view=1)
        back = self.page.wait("window", after=mark, view=1)
        self.assertEqual((back["rect"], back["framed"]), (before["rect"], True))

    def test_permission_requests_are_answered_by_the_asking_page(self):
        foreign = "https://example.org/"
        cases = [  # (page, kind, state the program answers)
            (PANEL, PERMISSION_NOTIFICATIONS, PERMISSION_ALLOW),
            (foreign, PERMISSION_CAMERA, PERMISSION_DENY),
            (foreign, PERMISSION_NOTIFICATIONS, PERMISSION_DENY),
        ]
        for address, kind, state in cases:
            with self.subTest(address=address, kind=kind):
                self.page.send("navigate", view=1, uri=address, user=True)
                self.page.wait("committed", view=1, uri=address)
                mark = self.page.mark()
                self.page.send("permission", view=1, uri=address, kind=kind)
                self.assertEqual(self.page.wait("permission-answer", after=mark)["state"], state)

    def test_f11_from_the_page_is_the_shells_and_escape_is_left_to_the_page(self):
        mark = self.page.mark()
        self.page.send("key", view=1, key=VK_F11)
        self.assertTrue(self.page.wait("key-answer", after=mark)["handled"])
        self.page.send("window", view=1)
        covering = self.page.wait("window", after=mark, view=1)
        self.assertEqual(covering["rect"], covering["monitor"])
        mark = self.page.mark()
        self.page.send("key", view=1, key=VK_ESCAPE)
        self.assertFalse(self.page.wait("key-answer", after=mark)["handled"])
        self.page.send("window", view=1)
        self.assertTrue(self.page.wait("window", after=mark, view=1)["framed"])


# A link's context menu as the runtime offers it: names, its own English labels, command ids.
LINK_MENU = [
    {"name": "back", "label": "&Back", "id": 1},
    {"name": "reload", "label": "&Reload", "id": 3},
    {"name": "separator"},
    {"name": "openLinkInNewWindow", "label": "Open link in new &window", "id": 10},
    {"name": "saveLinkAs", "label": "Save lin&k as", "id": 11},
    {"name": "copyLinkLocation", "label": "Copy lin&k", "id": 12},
    {"name": "separator"},
    {"name": "saveAs", "label": "Save &as", "id": 20},
    {"name": "print", "label": "&Print", "id": 21},
]


class ContextMenuTests(ProgramCase):
    def setUp(self):
        super().setUp()
        self.program, self.page = self.start_on_panel()

    def choose(self, text):
        """Picks an item of the program's menu once it is open; answers the items it showed."""
        def shown():
            self.page.send("choose", text=text)
            return self.page.find("menu")[-1]["items"]
        return wait_for(shown, 30, "the context menu")

    def open_menu(self, link, main_frame=True):
        mark = self.page.mark()
        self.page.send("context-menu", view=1, items=LINK_MENU, link=link, main_frame=main_frame)
        return mark

    def test_the_menu_is_the_programs_in_portuguese_without_windows_or_downloads(self):
        mark = self.open_menu(PANEL + "/pedidos")
        items = self.choose("Copiar endereço do link")
        self.assertEqual(items, ["Voltar", "Recarregar", "", "Abrir link",
                                 "Copiar endereço do link"])
        answer = self.page.wait("context-menu-answer", after=mark)
        # The runtime's own menu never shows; it carries out the command chosen.
        self.assertEqual((answer["handled"], answer["deferred"], answer["selected"]),
                         (True, True, 12))

    def test_abrir_link_goes_where_a_click_would(self):
        mark = self.open_menu(PANEL + "/pedidos")
        self.choose("Abrir link")
        self.assertEqual(self.page.wait("context-menu-answer", after=mark)["selected"], -1)
        self.page.wait("committed", after=mark, view=1, uri=PANEL + "/pedidos")
        # A backoffice link goes to the backoffice's window, as its click does; the panel stays.
        mark = self.open_menu(BACKOFFICE + "area")
        self.choose("Abrir link")
        self.assertTrue(self.page.wait("navigation-starting", after=mark, view=1)["cancelled"])
        self.page.wait("committed", after=mark, view=2, uri=BACKOFFICE + "area")
        self.assertEqual(self.page.find("committed", after=mark, view=1), [])

    def test_a_link_in_a_frame_gets_no_abrir_link(self):
        mark = self.open_menu(PANEL + "/pedidos", main_frame=False)
        self.assertNotIn("Abrir link", self.choose("Voltar"))
        self.assertEqual(self.page.wait("context-menu-answer", after=mark)["selected"], 1)


class PermissionQuestionTests(ProgramCase):
    def setUp(self):
        super().setUp()
        self.program, self.page = self.start_on_panel()

    def answer(self, press):
        """Presses a button of the program's question once it is on screen."""
        def shown():
            self.page.send("dialog", press=press)
            found = self.page.find("dialog")[-1]
            return found if found["found"] else None
        return wait_for(shown, 30, "the permission question")

    def file(self):
        return os.path.join(self.user, "AppData", "Roaming", IDENTIFIER, "site-permissions.json")

    def test_the_question_names_the_asking_origin_and_its_answer_is_kept(self):
        cases = [(PERMISSION_CAMERA, "camera", "Bloquear", PERMISSION_DENY, "deny"),
                 (PERMISSION_GEOLOCATION, "geolocation", "Permitir", PERMISSION_ALLOW, "allow")]
        for kind, name, press, state, kept in cases:
            with self.subTest(press=press):
                mark = self.page.mark()
                self.page.send("permission", view=1, uri=PANEL, kind=kind)
                dialog = self.answer(press)
                self.assertEqual(dialog["title"], "Permissão do site")
                self.assertEqual(dialog["owner"], "Pravela")
                self.assertTrue(any("pravela.test" in text["text"] for text in dialog["texts"]),
                                dialog["texts"])
                answer = self.page.wait("permission-answer", after=mark)
                self.assertEqual((answer["state"], answer["deferred"]), (state, True))
                with open(self.file(), encoding="utf-8") as source:
                    saved = json.load(source)
                self.assertEqual(saved["sites"]["https://pravela.test"][name], kept)
                # The next request is answered from the kept answer, without a question.
                mark = self.page.mark()
                self.page.send("permission", view=1, uri=PANEL, kind=kind)
                answer = self.page.wait("permission-answer", after=mark)
                self.assertEqual((answer["state"], answer["deferred"]), (state, False))

    def test_a_foreign_frame_in_the_panel_is_refused_without_a_question(self):
        mark = self.page.mark()
        self.page.send("permission", view=1, uri="https://example.org/", kind=PERMISSION_CAMERA)
        answer = self.page.wait("permission-answer", after=mark)
        self.assertEqual((answer["state"], answer["deferred"]), (PERMISSION_DENY, False))
        self.page.send("dialog", press="Permitir")
        self.assertFalse(self.page.find("dialog", after=mark)[-1]["found"])

    def settings_window(self, **action):
        """The site settings window once it is on screen, after `action` done in it."""
        def shown():
            self.page.send("dialog", **action)
            found = self.page.find("dialog")[-1]
            return found if found["found"] and found["title"] == "Permissões dos sites" else None
        return wait_for(shown, 30, "the site settings window")

    def kept_sites(self):
        try:
            with open(self.file(), encoding="utf-8") as source:
                return json.load(source)["sites"]
        except (OSError, ValueError, KeyError):
            return None

    def test_the_site_settings_window_changes_then_forgets_a_kept_answer(self):
        mark = self.page.mark()
        self.page.send("permission", view=1, uri=PANEL, kind=PERMISSION_CAMERA)
        self.answer("Bloquear")
        self.page.wait("permission-answer", after=mark)
        self.page.send("tray", gesture="menu")
        self.page.send("choose", text="Permissões dos sites…")
        texts = [text["text"] for text in self.settings_window()["texts"]]
        for shown in ("pravela.test", "Câmera", "Bloquear", "Esquecer", "&Fechar"):
            self.assertIn(shown, texts)
        # Changed: the file and the page's next request agree at once, without a question.
        self.assertTrue(self.settings_window(choose="Permitir")["chosen"])
        wait_for(lambda: self.kept_sites() == {"https://pravela.test": {"camera": "allow"}},
                 30, "the changed answer in the file")
        mark = self.page.mark()
        self.page.send("permission", view=1, uri=PANEL, kind=PERMISSION_CAMERA)
        answer = self.page.wait("permission-answer", after=mark)
        self.assertEqual((answer["state"], answer["deferred"]), (PERMISSION_ALLOW, False))
        # A second opening brings the same window forward.
        self.page.send("tray", gesture="menu")
        self.page.send("choose", text="Permissões dos sites…")
        # Forgotten: gone from the file, the window says so, and the site is asked again.
        self.assertTrue(self.settings_window(press="Esquecer")["pressed"])
        wait_for(lambda: self.kept_sites() == {}, 30, "the answer forgotten in the file")

        def says_nothing_is_kept():
            window = self.settings_window()
            texts = [text["text"] for text in window["texts"]]
            return window if any("Nenhuma resposta guardada" in text for text in texts) else None
        emptied = wait_for(says_nothing_is_kept, 30, "the window to say that nothing is kept")
        self.assertEqual(emptied["dialogs"], 1)
        self.assertTrue(self.settings_window(press="&Fechar")["pressed"])

        def closed():
            self.page.send("dialog")
            return not self.page.find("dialog")[-1]["found"]
        wait_for(closed, 30, "the site settings window to close")
        mark = self.page.mark()
        self.page.send("permission", view=1, uri=PANEL, kind=PERMISSION_CAMERA)
        self.assertEqual(self.answer("Bloquear")["title"], "Permissão do site")
        answer = self.page.wait("permission-answer", after=mark)
        self.assertEqual((answer["state"], answer["deferred"]), (PERMISSION_DENY, True))


class RedirectTests(ProgramCase):
    def test_a_backoffice_link_redirected_to_the_panel_lands_in_the_main_window(self):
        program, page = self.start_on_panel()
        page.send("navigate", view=1, uri=BACKOFFICE + "area", user=True)
        page.wait("committed", view=2, uri=BACKOFFICE + "area")
        page.send("rule", prefix=BACKOFFICE + "sair", action="redirect", to=PANEL + "/volta")
        mark = page.mark()
        page.send("navigate", view=2, uri=BACKOFFICE + "sair", user=True)
        redirected = page.wait("navigation-starting", after=mark, view=2, redirected=True)
        self.assertEqual(redirected["uri"], PANEL + "/volta")
        self.assertTrue(redirected["cancelled"])
        page.wait("committed", after=mark, view=1, uri=PANEL + "/volta")
        self.assertEqual(page.find("committed", after=mark, view=2), [])


class OutageTests(ProgramCase):
    """A failed load of the program's own page: its failure page, no channel, and the retries."""

    def failure_page(self, page, after=0, view=1):
        return page.wait("navigate-to-string", after=after, view=view)["html"]

    def test_a_failed_first_load_shows_the_programs_page_without_a_channel_then_retries(self):
        program = self.start(first=[{"do": "rule", "prefix": PANEL, "action": "fail",
                                     "status": STATUS_CANNOT_CONNECT, "times": 1}])
        page = program.attach()
        failed = page.wait("completed", timeout=90, view=1)
        self.assertEqual((failed["success"], failed["status"]), (False, STATUS_CANNOT_CONNECT))
        html = self.failure_page(page)
        self.assertIn("Não foi possível abrir o painel", html)
        self.assertIn("recusou", html)
        self.assertIn('href="%s"' % PANEL, html)  # the retry is a link to the address
        self.assertNotIn("<script", html)
        shown = page.wait("committed", view=1, uri="about:blank")
        # The failure page's document asks for the channel as any document does: nobody answers,
        # not even with a refusal.
        self.hello(page, source="about:blank", token="f1")
        self.call(page, "set_badge", {"count": 3}, source="about:blank", token="f1")
        # The retry comes on the outage schedule, and the panel's load then commits.
        page.wait("navigate", timeout=30, view=1, uri=PANEL)
        page.wait("committed", timeout=30, view=1, uri=PANEL, document=shown["document"] + 1)
        self.assertEqual(page.find("posted", view=1), [])
        self.assertEqual(page.find("overlay"), [])

    def test_each_failure_says_why_and_the_retry_loads_the_address_again(self):
        program, page = self.start_on_panel()
        cases = [  # (address, status, what the page says)
            (PANEL + "/a", STATUS_CANNOT_CONNECT, "recusou a conexão"),
            (PANEL + "/b", STATUS_CERTIFICATE_INVALID, "A conexão com o painel não é segura"),
            (PANEL + "/c", STATUS_NAME_NOT_RESOLVED, "não foi encontrado"),
        ]
        for address, status, says in cases:
            with self.subTest(address=address):
                page.send("rule", prefix=address, action="fail", status=status, times=1)
                mark = page.mark()
                page.send("navigate", view=1, uri=address, user=True)
                html = self.failure_page(page, after=mark)
                self.assertIn(says, html)
                self.assertIn("Voltar ao painel", html)  # not the home: a way back to it
                page.wait("committed", after=mark, timeout=30, view=1, uri=address)

    def test_a_cancelled_load_keeps_the_page_shown(self):
        program, page = self.start_on_panel()
        page.send("rule", prefix=PANEL + "/x", action="fail", status=STATUS_CANCELED, times=1)
        mark = page.mark()
        page.send("navigate", view=1, uri=PANEL + "/x", user=True)
        page.wait("completed", after=mark, view=1, status=STATUS_CANCELED)
        page.send("window", view=1)  # one more turn of the program's message loop
        self.assertEqual(page.find("navigate-to-string", after=mark), [])

    def test_the_backoffice_fails_in_its_own_window(self):
        program, page = self.start_on_panel()
        page.send("rule", prefix=BACKOFFICE, action="fail", status=STATUS_CANNOT_CONNECT,
                  times=1)
        mark = page.mark()
        page.send("navigate", view=1, uri=BACKOFFICE + "area", user=True)
        self.assertIn("recusou", self.failure_page(page, after=mark, view=2))
        page.wait("committed", after=mark, timeout=30, view=2, uri=BACKOFFICE + "area")
        self.assertEqual(page.find("navigate-to-string", after=mark, view=1), [])

    def test_a_server_down_for_a_moment_stays_shown_and_is_loaded_again_when_it_asks(self):
        program = self.start(first=[{"do": "rule", "prefix": PANEL, "action": "answer",
                                     "http_status": 503, "retry_after": "12", "times": 1}])
        page = program.attach()
        answered = page.wait("committed", timeout=90, view=1, uri=PANEL)
        committed_at, mark = time.monotonic(), page.mark()
        self.assertFalse(page.wait("completed", view=1, id=answered["id"])["success"])
        # The outage schedule alone would try again after 5 s: the site asked for 12.
        page.wait("navigate", timeout=30, after=mark, view=1, uri=PANEL)
        self.assertGreaterEqual(time.monotonic() - committed_at, 11, "the retry came too early")
        page.wait("committed", timeout=30, view=1, uri=PANEL, document=answered["document"] + 1)
        # The site's own answer was what showed, never the program's failure page.
        self.assertEqual(page.find("navigate-to-string", view=1), [])

    def test_the_window_brought_back_retries_at_once(self):
        program = self.start(first=[{"do": "rule", "prefix": PANEL, "action": "fail",
                                     "status": STATUS_CANNOT_CONNECT}])
        page = program.attach()
        self.failure_page(page)
        # The first retry comes on the timer and fails too: the next waits longer (10 s).
        page.wait("navigate", timeout=30, view=1, uri=PANEL)
        mark = page.mark()
        self.failure_page(page, after=mark)
        failed_again = time.monotonic()
        page.send("rule", prefix=PANEL, action="commit")
        second = subprocess.run(
            wine([self.exe]), capture_output=True, text=True, timeout=120,
            env=dict(os.environ, WINEDEBUG="-all", PRAVELA_STANDIN=windows_path(self.channel)))
        self.assertEqual(second.returncode, 0, second.stderr)
        page.wait("committed", after=mark, timeout=30, view=1, uri=PANEL)
        self.assertLess(time.monotonic() - failed_again, 9, "the retry waited for its timer")


class ZoomTests(ProgramCase):
    def zoom_file(self):
        return os.path.join(self.user, "AppData", "Roaming", IDENTIFIER, ".window-zoom.json")

    def written(self, levels):
        def read():
            try:
                with open(self.zoom_file()) as source:
                    return json.load(source) == levels
            except (OSError, ValueError):
                return False
        return wait_for(read, 30, "the zoom file to hold %r" % levels)

    def test_the_users_zoom_is_remembered_and_comes_back_at_the_next_start(self):
        program, page = self.start_on_panel()
        self.assertEqual(page.find("zoom-set", view=1)[0]["factor"], 1.0)
        page.send("zoom", view=1, factor=1.25)
        self.written({"main": 1.25})
        page.send("tray", gesture="menu")
        page.send("choose", text="Sair")
        self.assertEqual(program.proc.wait(timeout=60), 0)
        again, page = self.start_on_panel()
        self.assertEqual(page.find("zoom-set", view=1)[0]["factor"], 1.25)
        # Back at 100 %, the window has no entry of its own.
        page.send("zoom", view=1, factor=1.0)
        self.written({})

    def test_an_unreadable_zoom_file_is_kept_aside_and_never_written_over(self):
        os.makedirs(os.path.dirname(self.zoom_file()), exist_ok=True)
        with open(self.zoom_file(), "w") as sink:
            sink.write("{not json")
        program, page = self.start_on_panel()
        self.assertEqual(page.find("zoom-set", view=1)[0]["factor"], 1.0)
        page.send("zoom", view=1, factor=0.9)
        self.written({"main": 0.9})
        with open(self.zoom_file() + ".invalid") as kept:
            self.assertEqual(kept.read(), "{not json")


class SchemeTests(ProgramCase):
    """Addresses the runtime would hand to the system, from wherever they come."""

    def test_no_way_hands_a_scheme_outside_the_list_to_the_system(self):
        program, page = self.start_on_panel()
        cases = [  # (how the page gets there, address, the default handler gets it)
            ("launch", "ms-settings:privacy", False),
            ("launch", "search-ms:query=relatorio", False),
            ("launch", "mailto:ana@example.org", True),
            ("frame", "ms-settings:privacy", False),
            ("frame", "mailto:ana@example.org", True),
            ("frame", "file:///C:/Windows/win.ini", False),
            ("redirect", "search-ms:query=relatorio", False),
            ("redirect", "mailto:ana@example.org", True),
            ("popup", "ms-settings:privacy", False),
        ]
        for number, (how, address, routed) in enumerate(cases):
            with self.subTest(how=how, address=address):
                mark = page.mark()
                if how == "launch":
                    page.send("external-scheme", view=1, uri=address, user=True)
                elif how == "frame":
                    page.send("frame-navigation", view=1, uri=address, user=True)
                    answer = page.wait("frame-navigation-answer", after=mark)
                    self.assertTrue(answer["listened"] and answer["cancelled"])
                elif how == "redirect":
                    start = "%s/go%d" % (PANEL, number)
                    page.send("rule", prefix=start, action="redirect", to=address)
                    page.send("navigate", view=1, uri=start, user=True)
                else:
                    page.send("new-window", view=1, uri=address, user=True)
                    self.assertTrue(page.wait("new-window-answer", after=mark)["handled"])
                page.send("window", view=1)  # one more turn of the program's message loop
                launches = page.find("external-launch", after=mark)
                self.assertTrue(all(launch["cancelled"] for launch in launches), launches)
                if routed:
                    self.assertEqual(page.wait("opened", after=mark)["file"], address)
                else:
                    self.assertEqual(page.find("opened", after=mark), [])
                self.assertEqual(page.find("committed", after=mark), [])

    def test_a_frames_web_page_is_left_to_the_frame(self):
        program, page = self.start_on_panel()
        page.send("frame-navigation", view=1, uri="https://example.org/frame", user=True)
        self.assertFalse(page.wait("frame-navigation-answer")["cancelled"])
        self.assertEqual(page.find("opened"), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
