"""Vantorel beside the GTK 3 reference window under the programs a desktop
really runs, installed from Debian and started as their sessions start them:
Xfce's clipboard managers, xfsettingsd (the settings daemon of every Xfce
session, which reads its settings over the session bus) and xfce4-clipman,
under the window manager openbox. Run under dbus-run-session. What the
reference does under a peer, Vantorel does too."""

import os
import shutil
import subprocess
import tempfile
import time
import unittest

from xsession import SLOWER, TIMEOUT, Program, SessionTestCase, wait_for

from main_window_layout import EXE, FIELD_START, TITLE

PEER = os.environ.get("X_HOSTILE_PEER", "x_hostile_peer")
REFERENCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "gtk_reference.py")
HAND_OVER_LIMIT = 3  # seconds the exit waits for a clipboard manager
# GTK 3 waits this long for a manager that does not answer its save.
GTK_STORE_LIMIT = 10
SILENT_MANAGER = "Vantorel: the clipboard manager did not take the copied text in time\n"


class ClipboardManagersTest(SessionTestCase):
    @classmethod
    def setUpClass(cls):
        missing = [tool for tool in ("xfsettingsd", "xfce4-clipman", "openbox") if shutil.which(tool) is None]
        if missing:
            raise RuntimeError(f"missing peers: {missing}")
        super().setUpClass()
        cls.x.private_session_bus()
        # The peers keep their settings and history in a home of this session's own.
        cls.home = tempfile.TemporaryDirectory(prefix="real-peers-")
        folders = {name: os.path.join(cls.home.name, name.lower()) for name in
                   ("XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME")}
        cls.x.env.update(folders, HOME=cls.home.name)
        # xfconfd, which xfsettingsd asks for its settings, is started by the bus.
        cls.x.command("dbus-update-activation-environment", *(f"{k}={v}" for k, v in folders.items()),
                      f"HOME={cls.home.name}")
        cls.wm = cls.x.run(["openbox"])
        wait_for(lambda: "window id" in cls.x.command("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"), "openbox")

    @classmethod
    def tearDownClass(cls):
        cls.wm.kill()
        cls.wm.communicate(timeout=TIMEOUT)
        super().tearDownClass()
        cls.home.cleanup()

    def start_manager(self, command):
        manager = self.x.run([command])
        self.addCleanup(lambda: (manager.kill(), manager.communicate(timeout=TIMEOUT)))
        wait_for(lambda: self.x.command(PEER, "owner", "CLIPBOARD_MANAGER").strip() == "owned",
                 f"{command} to own CLIPBOARD_MANAGER")
        return manager

    def copy_and_close(self, program, digits):
        """Types digits into the crystal field, copies them and closes the window
        with Alt+F4; returns the seconds the exit took and what the program said
        on standard error. The copied digits must stay on the clipboard."""
        args = [EXE] if program == "Vantorel" else [REFERENCE]
        app = Program(self.x, args, TITLE, {"NO_AT_BRIDGE": "1"})
        self.addCleanup(app.stop)
        self.x.click(app.window, *FIELD_START)
        # The field's start value copied first: the field has the keys, its text selected.
        self.assertEqual(self.x.copy_with("ctrl+a", "ctrl+c"), "4000000")
        self.x.type(digits)
        self.assertEqual(self.x.copy_with("ctrl+a", "ctrl+c"), digits)
        started = time.monotonic()
        self.x.key("alt+F4")
        self.assertEqual(app.exit_code(timeout=TIMEOUT + GTK_STORE_LIMIT), 0)
        took = time.monotonic() - started
        wait_for(lambda: self.x.clipboard() == digits, f"{program}'s copy to stay on the clipboard")
        return took, app.process.stderr.read().decode()

    def test_xfsettingsd_keeps_each_programs_copy_and_goes_on_keeping(self):
        # It saves by asking for MULTIPLE into a property named MULTIPLE; after
        # Vantorel's save it still keeps a GTK program's copy, and Vantorel's again.
        manager = self.start_manager("xfsettingsd")
        for program, digits in (("Vantorel", "12345"), ("GTK 3", "67890"), ("Vantorel", "24680")):
            with self.subTest(program=program, digits=digits):
                took, said = self.copy_and_close(program, digits)
                self.assertLess(took, HAND_OVER_LIMIT)
                if program == "Vantorel":
                    self.assertEqual(said, "")
        self.assertIsNone(manager.poll(), "xfsettingsd died")

    def test_xfce4_clipman_keeps_each_programs_copy(self):
        # Clipman owns the manager's selection and never answers a save: it takes
        # the text each time the clipboard changes hands, and offers it once its
        # owner has gone. Vantorel waits its few seconds and says so; GTK waits longer.
        manager = self.start_manager("xfce4-clipman")
        for program, digits, limit in (("Vantorel", "13579", HAND_OVER_LIMIT), ("GTK 3", "97531", GTK_STORE_LIMIT)):
            with self.subTest(program=program):
                took, said = self.copy_and_close(program, digits)
                self.assertLess(took, limit + SLOWER)  # and a second to end (more on a slower machine)
                if program == "Vantorel":
                    self.assertEqual(said, SILENT_MANAGER)
        self.assertIsNone(manager.poll(), "xfce4-clipman died")


if __name__ == "__main__":
    unittest.main(verbosity=2)
