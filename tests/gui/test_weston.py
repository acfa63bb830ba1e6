"""Under Debian's weston, as a Wayland desktop runs X programs: the compositor on
its X11 backend in a private Xvfb (its headless backend has no seat, so no
keyboard and no clipboard), Xwayland on top, the programs on Xwayland. Weston's
window manager copies every new clipboard from its X owner for the Wayland side;
a paste made while it does arrives as it does in the GTK 3 reference window."""

import os
import re
import shutil
import stat
import subprocess
import tempfile
import time
import unittest

from xsession import TIMEOUT, Program, SessionTestCase, XSession, wait_for

from main_window_layout import EXE, RESULTS, TITLE

REFERENCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "gtk_reference.py")
GTK_RESULTS = (390, 60)  # a point in the reference window's results
MEGABYTE = 1 << 20  # the results area's limit, in bytes
# How long after the copy the user pastes, as the fault was first met.
PASTE_AFTER = 0.9
# What a paste of a megabyte may take here, against the five seconds an owner
# has to answer at all: the reference's takes well under a second.
ARRIVES_WITHIN = 2.5 * TIMEOUT / 10


class Weston:
    """weston with Xwayland, in a runtime folder of its own, on the display."""

    def __init__(self, display):
        self.runtime = tempfile.TemporaryDirectory(prefix="weston-")
        self.log = os.path.join(self.runtime.name, "weston.log")
        env = dict(os.environ, DISPLAY=display, XDG_RUNTIME_DIR=self.runtime.name)
        env.pop("WAYLAND_DISPLAY", None)
        # What it says before its log is open goes to the log too.
        with open(self.log, "wb") as output:
            self.process = subprocess.Popen(
                ["weston", "--backend=x11-backend.so", "--xwayland", "--no-config", "--socket=vantorel-test",
                 "--width=1024", "--height=768", f"--log={self.log}"],
                env=env, stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.STDOUT)
        try:
            self.display = wait_for(self.xwayland_display, "weston to offer an X display")
        except Exception:
            self.close()
            raise

    def log_text(self):
        try:
            with open(self.log, errors="replace") as file:
                return file.read()
        except FileNotFoundError:
            return ""

    def xwayland_display(self):
        """The X display weston listens on for Xwayland, which it starts at the
        first connection: named in its log, or by the lock file it holds."""
        if self.process.poll() is not None:
            raise RuntimeError(f"weston ended ({self.process.returncode}): {self.log_text()[-600:]}")
        named = re.search(r"listening on display (:\d+)", self.log_text())
        if named:
            return named.group(1)
        for lock in os.listdir("/tmp"):
            number = re.fullmatch(r"\.X(\d+)-lock", lock)
            if number is None:
                continue
            path = os.path.join("/tmp", lock)
            try:
                # Only a plain file: opening a pipe another program left there
                # would wait for its writer for good.
                with open(path, "rb", opener=lambda name, flags: os.open(name, flags | os.O_NONBLOCK)) as file:
                    held = stat.S_ISREG(os.fstat(file.fileno()).st_mode) and \
                        int(file.read().strip() or 0) == self.process.pid
            except (OSError, ValueError):
                held = False
            if held:
                return f":{number.group(1)}"
        return None

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.runtime.cleanup()


class WestonClipboardTest(SessionTestCase):
    @classmethod
    def setUpClass(cls):
        if shutil.which("weston") is None:
            raise unittest.SkipTest("weston is not installed")
        super().setUpClass()
        try:
            cls.weston = Weston(cls.x.display)
        except (RuntimeError, AssertionError) as error:
            cls.x.close()
            raise unittest.SkipTest(f"weston cannot start here: {error}")
        cls.xw = XSession(display=cls.weston.display)
        # On a slow machine the first window weston maps after starting Xwayland
        # meets it still settling: clicks, keys and pastes into that window go
        # astray, into the reference's as into Vantorel's. A window of the
        # reference's is that first one, and the programs judged come after it.
        first = Program(cls.xw, ["/usr/bin/python3", REFERENCE], TITLE, {"NO_AT_BRIDGE": "1"})
        wait_for(lambda: cls.xw.command("xdotool", "getwindowfocus", check=False).strip() == str(first.window),
                 "the first window to have the keyboard")
        first.stop()

    @classmethod
    def tearDownClass(cls):
        cls.xw.close()
        cls.weston.close()
        super().tearDownClass()

    def copy_with_xclip(self, data):
        """`xclip -selection clipboard -i` of data, as a user copies from a terminal
        (kept in the foreground, to be ended here)."""
        path = os.path.join(self.scratch.name, "copied")
        with open(path, "wb") as file:
            file.write(data)
        owner = self.xw.run(["xclip", "-quiet", "-selection", "clipboard", "-i", path])
        self.addCleanup(lambda: (owner.kill(), owner.wait(), owner.stdout.close(), owner.stderr.close()))

    def holds(self, text):
        """Whether the results area holds text, read through the primary
        selection that its select-all makes (a read of the clipboard would take
        it from its owner)."""
        self.xw.key("ctrl+a")
        return self.xw.clipboard("primary") == text

    def test_a_paste_made_while_the_window_manager_copies_the_clipboard_arrives_at_once(self):
        pastes = 0
        programs = (("Vantorel", [EXE], RESULTS), ("GTK 3", ["/usr/bin/python3", REFERENCE], GTK_RESULTS))
        for name, args, point in programs:
            self.scratch = tempfile.TemporaryDirectory()
            self.addCleanup(self.scratch.cleanup)
            app = Program(self.xw, args, TITLE, {"NO_AT_BRIDGE": "1"})
            self.addCleanup(app.stop)
            # Weston's window manager gives a new window the keyboard in its own
            # time, and on a slow machine keys sent while it does are lost (the
            # first of four Tabs arrived, the others did not): the user waits for
            # the window to be active, then clicks into the results.
            wait_for(lambda: self.xw.command("xdotool", "getwindowfocus", check=False).strip() == str(app.window),
                     f"{name}'s window to have the keyboard")
            self.xw.click(app.window, *point)
            # The program's first paste, and a later one (made with what the
            # first left behind: a window to receive on, a selection served).
            for attempt in ("first", "later"):
                with self.subTest(program=name, paste=attempt):
                    # A megabyte of digits, each paste's its own.
                    pastes += 1
                    digits = ("%d" % pastes + "0123456789" * (MEGABYTE // 10 + 1))[:MEGABYTE]
                    self.copy_with_xclip(digits.encode())
                    time.sleep(PASTE_AFTER)  # the user pastes at once: weston is still copying
                    started = time.monotonic()
                    self.xw.key("ctrl+v")
                    wait_for(lambda: self.holds(digits), f"the megabyte pasted into {name}'s results",
                             timeout=ARRIVES_WITHIN + TIMEOUT, interval=0.05)
                    took = time.monotonic() - started
                    self.assertLess(took, ARRIVES_WITHIN, f"{name} took {took:.2f} s")
                    self.xw.key("ctrl+a", "Delete")
            self.assertTrue(app.alive(), f"{name} died")
            app.stop()


if __name__ == "__main__":
    unittest.main(verbosity=2)
