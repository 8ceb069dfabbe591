#!/usr/bin/env python3
"""Writes the committed seed corpora (tests/fuzz/corpus/<target>/) from the cases of the unit
tests' tables, in each target's input format: texts separated by 0xFF, some after a mode byte.
Run it again after changing a format; the URL target is seeded from the WPT data by run.sh too."""
import hashlib
import os
import shutil

here = os.path.dirname(os.path.abspath(__file__))
SEP = b"\xff"

DEEP_LINKS = [
    "pravela://panel", "pravela://panel/", "pravela://panel/a/b?x=1#y", "pravela://panel/a?",
    "pravela://panel/a?b=1", "pravela://panel/caf%C3%A9", "pravela://panel///a//b",
    "pravela://panel/../x", "pravela://panel/..%2fx", "pravela://panel/%2e%2E/x",
    "pravela://panel/%2e%2e%5cx", "pravela://panel/..\\x", "pravela://panel/a\\..\\..\\x",
    "pravela://panel/a/../../../x", "pravela://PANEL/a", "pravela://panel.evil/a",
    "pravela://panel:8080/a", "pravela://user:secret@panel/a", "pravela:/panel/a",
    "pravela:panel/a", "pravela://other/a", "  pravela://panel  ", "pravela://panel/a b",
    "https://pravela.test/panel", "PRAVELA://panel/x",
]
ARGUMENTS = [
    '{"a":1}', "{}", "", "null", "[1]", '"x"', "3", "{", '{"title":"Olá"}', '{"title":""}',
    '{"title":null}', '{"title":3}', '{"title":["a"]}', '{"Title":"a"}', '{"count":null}',
    '{"count":0}', '{"count":-1}', '{"count":9223372036854775807}',
    '{"count":-9223372036854775808}', '{"count":9223372036854775808}',
    '{"count":-9223372036854775809}', '{"count":2.5}', '{"count":2.0}', '{"count":1e2}',
    '{"count":"3"}', '{"count":true}', '{"count":[1]}', '{"count":{}}',
    '{"title":"\\ud800"}', '{"title":"a","title":"b"}',
]
ENTRY = ('{"width": 1280, "height": 800, "x": -10, "y": 20, "prev_x": 30, "prev_y": 40, '
         '"maximized": false, "visible": true, "decorated": true, "fullscreen": false}')
PLACEMENTS = [
    '{"main": %s}' % ENTRY, '{"main": %s, "extra": 1}' % ENTRY,
    '{"main": %s, "b": {"width": 1}}' % ENTRY,
    '{"main": %s, "b": %s}' % (ENTRY, ENTRY.replace("1280", "-1")),
    '{"main": %s}' % ENTRY.replace("-10", "2147483648"),
    '{"main": %s}' % ENTRY.replace("1280", "1.5").replace('"maximized": false', '"maximized": 0'),
    '{"main": %s}' % ENTRY.replace("false", "true"),
    '{"main": %s}' % ENTRY.replace("1280", "4294967295").replace("-10", "-2147483648"),
    '{"main": {"width": 0, "height": 0, "x": 0, "y": 0, "prev_x": 0, "prev_y": 0, '
    '"maximized": true, "visible": true, "decorated": true, "fullscreen": false}}',
    '{"main": %s' % ENTRY, '[%s]' % ENTRY, "", "null", '{"ma\udcff": 1}',
]
DOWNLOAD_NAMES = [
    "report.pdf", "../../.bashrc", "a/b\\c.txt", "..", "", "name. ", "tab\there\x01.txt",
    "x" * 300 + ".pdf", "é" * 200, "archive.tar.gz", ".profile", "README", "a." + "b" * 300,
    "caf\udcc3.txt", " leading", "...", "con\x7fsole.txt",
]
ANNOUNCEMENTS = [
    '["pravela://panel/a/b?x=1#y"]', '["pravela://panel"]',
    '["pravela://panel/first", "pravela://panel/second", "pravela://other/x"]', "", "not json",
    '"pravela://panel/a"', '{"url": "pravela://panel/a"}', '["pravela://panel/a", 5]',
    '["pravela://panel/a", "no scheme"]', '["pravela://PANEL/a"]', '["pravela://panel:8080/a"]',
    '["pravela://panel/..\\\\x"]', "[]",
]


def encode(text):
    return text.encode("utf-8", "surrogateescape")


def write(target, inputs):
    folder = os.path.join(here, "corpus", target)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for data in inputs:
        name = hashlib.sha1(data).hexdigest()[:16]
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def texts(*parts):
    return SEP.join(encode(p) for p in parts)


write("url", [bytes([0]) + texts(link) for link in DEEP_LINKS] +
      [bytes([0]) + texts("https://pravela.test/panel/", link) for link in DEEP_LINKS[:8]] +
      [bytes([64 + 7]) + texts("https://pravela.test/panel", "/a\\..\\..\\x")])
write("deep_link", [bytes([0]) + texts(link) for link in DEEP_LINKS] +
      [bytes([1]) + texts(a, b) for a, b in zip(DEEP_LINKS, DEEP_LINKS[1:])] +
      [bytes([2]) + texts(DEEP_LINKS[2], "extra")])
write("arguments", [texts(json_text, member, "notify") for json_text in ARGUMENTS
                    for member in ("title", "count")])
commands = [(0, "notify"), (1, "open_outside"), (2, "set_badge"), (3, "start"), (4, "maximize"),
            (5, "print"), (6, "Notify")]
channel = []
for window in range(4):
    for page in (0, 1, 3, 6):
        for number, _ in commands:
            channel.append(bytes([window | (page << 2), number]) + SEP + encode(ARGUMENTS[10]))
channel.append(bytes([0, 7]) + b"window.toggle_maximize\x00zzz" + SEP + b"{}")
channel.append(SEP.join([bytes([0, 0]), b'{"title":"a","body":"b"}', bytes([0, 1]),
                         b'{"url":"https://example.com/"}', bytes([0, 2]), b'{"count":3}',
                         bytes([0x80, 4]), b"{}"]))
write("channel", channel)
write("announcement", [encode(a) for a in ANNOUNCEMENTS])
write("placement_file", [encode(p) for p in PLACEMENTS])
write("download_name", [encode(n) for n in DOWNLOAD_NAMES])
# Second launch, texts form (mode bit 0 clear; 4: program path first): cwd, startup id, argv.
second = [bytes([4]) + texts("/home/ana", "launcher-1234_TIME5678", link) for link in DEEP_LINKS]
second += [bytes([4]) + texts("/", "", "pravela://panel/a", "extra"), bytes([0]) + texts("/", ""),
           bytes([6]) + texts("/tmp", "id", "pravela://panel/a"),
           bytes([12]) + texts("/tmp\x00x", "caf\udcc3", "pravela://panel/\x00b")]
write("second_launch", second)
print("seeds written")
