#!/usr/bin/python3
"""Smoke tests of the GTK shell: addresses handed to the desktop's default handler."""

import os

from harness import main, poll, read_text, ShellTestCase


class OpenerTests(ShellTestCase):
    def test_default_handler_gets_the_address_and_errors_come_back(self):
        root = os.environ["WITH_DESKTOP_DIR"]
        record = os.path.join(root, "opened.txt")
        script = os.path.join(root, "record.sh")
        with open(script, "w") as out:
            out.write("#!/bin/sh\nprintf '%%s\\n' \"$1\" >> %s\n" % record)
        os.chmod(script, 0o755)
        applications = os.path.join(os.environ["XDG_DATA_HOME"], "applications")
        os.makedirs(applications, exist_ok=True)
        with open(os.path.join(applications, "recorder.desktop"), "w") as out:
            out.write("[Desktop Entry]\nType=Application\nName=Recorder\nExec=%s %%u\n"
                      "MimeType=x-scheme-handler/pravela-test;\n" % script)
        with open(os.path.join(os.environ["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as out:
            out.write("[Default Applications]\nx-scheme-handler/pravela-test=recorder.desktop\n")

        child = self.driver()
        child.expect("ready")
        address = "pravela-test://thing/x?y=1"
        child.send("open " + address)
        self.assertEqual(child.expect("open-result"), "open-result ok")
        poll(lambda: os.path.exists(record) and read_text(record), "the handler runs")
        self.assertEqual(read_text(record), address + "\n")

        child.send("open nobody-handles-this://x")
        self.assertRegex(child.expect("open-result"),
                         r'^open-result error no application is set to open '
                         r'"nobody-handles-this:" addresses')
        child.send("open not an address")
        self.assertRegex(child.expect("open-result"), r"^open-result error .+")


if __name__ == "__main__":
    main()
