"""Vantorel under the X input methods people type Japanese with, each from
Debian and started as its users start it: fcitx5 with a profile that holds
anthy, ibus-daemon with its X server under the session bus (also without its
panel, which leaves each window to draw what is composed), uim-xim with anthy.
Judged beside the GTK 3 reference window under the same input method: digits
committed in one piece are typed into the crystal field, what is being
composed, and the server's list of candidates for it (from uim-gtk3 for
uim-xim), show at the caret of either text control, and once given up (by
Escape, or by leaving the control) leaves nothing typed. uim-xim is also
stopped and killed while Vantorel waits for its answer to a key: that is passed
over within a moment, and typing, the Compose key, the clipboard and the window
manager's close go on. The display has no
core fonts but the server's own, as a minimal desktop without xfonts-base."""

import ctypes
import ctypes.util
import os
import platform
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unicodedata
import unittest

from xsession import EMULATED, TIMEOUT, Program, XSession, tools_missing, wait_for

from main_window_layout import CRYSTAL, EXE, FIELD, FIELD_START, MEMO, RESULTS, SCREENSHOTS, TITLE
from screen import pixels

REFERENCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "gtk_reference.py")
CLOSE_HELPER = os.environ.get("X_CLOSE_WINDOW", "x_close_window")
LOCALE = "de_DE.UTF-8"  # one that uim-xim serves (it serves no C locale)
# Where the GTK window's controls are (left, top, width, height), and a point in each.
GTK_FIELD, GTK_FIELD_POINT = (0, 18, 90, 57), (45, 45)
GTK_RESULTS, GTK_RESULTS_POINT = (264, 0, 260, 130), (390, 60)
# How far below a control the input method's window may begin and still be at its caret.
BELOW_CARET = 32

PROFILE = """[Groups/0]
Name=Default
Default Layout=us
DefaultIM=anthy

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=anthy
Layout=

[GroupOrder]
0=Default
"""


def selection_owner(x, selection):
    """The window that owns a selection on the display, or 0: the X server drops
    a killed client's ownership only once it has seen the connection close."""
    xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XInternAtom.argtypes = (ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int)
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XGetSelectionOwner.argtypes = (ctypes.c_void_p, ctypes.c_ulong)
    xlib.XGetSelectionOwner.restype = ctypes.c_ulong
    xlib.XCloseDisplay.argtypes = (ctypes.c_void_p,)
    display = xlib.XOpenDisplay(x.display.encode())
    try:
        return xlib.XGetSelectionOwner(display, xlib.XInternAtom(display, selection.encode(), 0))
    finally:
        xlib.XCloseDisplay(display)


class InputMethod:
    """A real input-method server on the display: name is what XMODIFIERS names."""

    name = ""
    # Whether the GTK window's typing through it is steady enough to judge by.
    reference_types = True

    @property
    def label(self):
        """What its screenshots are named by."""
        return self.name

    def __init__(self, x, home):
        self.x, self.home = x, home
        # The input methods run their helpers from the user's PATH (ibus-anthy's
        # engine is Python, which needs the system's).
        self.env = dict(x.env, **x.private_session_bus(), LANG=LOCALE, HOME=home,
                        PATH="/usr/bin:" + os.environ.get("PATH", ""))
        self.process = None

    def start(self):
        self.stop()
        selection = f"@server={self.name}"
        # A server killed before holds its name until the X server has seen it go,
        # and leaves it in the root window's list.
        wait_for(lambda: not selection_owner(self.x, selection), f"the {self.name} before to go")
        self.x.command("xprop", "-root", "-remove", "XIM_SERVERS")
        self.process = subprocess.Popen(self.command(), env=self.env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        start_new_session=True)
        wait_for(lambda: selection_owner(self.x, selection) and
                 selection in self.x.command("xprop", "-root", "XIM_SERVERS", check=False),
                 f"{self.name} to register", timeout=TIMEOUT * 3)

    def stop(self):
        if self.process:
            if self.process.poll() is None:
                os.killpg(self.process.pid, signal.SIGKILL)  # stopped or not, with its helpers
            self.process.wait()

    def on(self):
        """Turns Japanese input on in the control that has the keyboard."""
        raise NotImplementedError

    def off(self):
        pass


class Fcitx5(InputMethod):
    name = "fcitx"

    def command(self):
        os.makedirs(os.path.join(self.home, ".config", "fcitx5"), exist_ok=True)
        with open(os.path.join(self.home, ".config", "fcitx5", "profile"), "w") as profile:
            profile.write(PROFILE)
        return ["fcitx5"]

    def on(self):
        self.x.key("ctrl+space")

    off = on


class IBus(InputMethod):
    name = "ibus"
    # Under the emulator on Debian 13 arm64 the GTK window's xim module never
    # gets ibus's commit (its field stays "4000000", in every run; Vantorel's
    # takes it): there its commits are not judged. Elsewhere they are.
    reference_types = not (EMULATED and int(platform.freedesktop_os_release().get("VERSION_ID", "0")) >= 13)

    def command(self):
        return ["ibus-daemon", "--xim"]

    def ibus(self, *args):
        # Its exit status says nothing: 1 even when the engine was set.
        return subprocess.run(["ibus", *args], env=self.env, capture_output=True, text=True,
                              timeout=TIMEOUT).stdout.strip()

    def start(self):
        super().start()
        wait_for(lambda: self.ibus("engine", "anthy") or self.ibus("engine") == "anthy", "ibus to take anthy",
                 timeout=TIMEOUT * 3)

    def on(self):
        # Anthy, in hiragana: it starts in its Latin mode, and Ctrl+J is its key
        # for hiragana. Set again, the engine would start anew, in Latin.
        if self.ibus("engine") != "anthy":
            self.ibus("engine", "anthy")
        self.x.key("ctrl+j")

    def off(self):
        # The plain keyboard: Anthy's hiragana would compose what is typed next.
        self.ibus("engine", "xkb:us::eng")


class IBusWithoutPanel(IBus):
    """ibus without its panel, which is what draws an over-the-spot composition:
    a window sees what is composed only where it draws it itself."""

    label = "ibus-without-panel"

    def command(self):
        return super().command() + ["--panel", "disable"]


class Uim(InputMethod):
    name = "uim"
    # GTK's xim module meets uim-xim late: its first keys go past the input method
    # or are lost ("14000000"), so commits are judged by Vantorel alone.
    reference_types = False

    def command(self):
        # Debian's uim-xim asks for a list of candidates from a program no package
        # installs (uim-candwin): its users name uim-gtk3's.
        self.env["UIM_CANDWIN_PROG"] = "uim-candwin-gtk3"
        return ["uim-xim", "--engine=anthy-utf8"]

    def on(self):
        self.x.key("shift+space")

    off = on


def changed_area(before, after):
    """The bounding box (left, top, width, height) of what differs between two
    screenshots, or None."""
    box = subprocess.run(["convert", before, after, "-compose", "difference", "-composite", "-fuzz", "10%",
                          "-format", "%@", "info:"], capture_output=True, text=True, timeout=TIMEOUT).stdout
    width, height, left, top = map(int, re.match(r"(\d+)x(\d+)\+(-?\d+)\+(-?\d+)", box).groups())
    return (left, top, width, height) if width and height else None


class RealInputMethodCase(unittest.TestCase):
    """One display without core fonts and one input method for the tests of a class."""

    peer = None

    @classmethod
    def setUpClass(cls):
        missing = tools_missing() + [tool for tool in ("fcitx5", "ibus-daemon", "uim-xim") if not shutil.which(tool)]
        if missing:
            raise RuntimeError(f"missing tools: {missing}")
        cls.x = XSession(font_path="built-ins")
        cls.home = tempfile.TemporaryDirectory(prefix="input-method-")
        cls.im = cls.peer(cls.x, cls.home.name)
        # GTK's caret blinks, Vantorel's does not: with it steady, a change in the
        # field's picture is what was typed into it.
        settings = os.path.join(cls.home.name, "config", "gtk-3.0")
        os.makedirs(settings)
        with open(os.path.join(settings, "settings.ini"), "w") as ini:
            ini.write("[Settings]\ngtk-cursor-blink = false\n")

    @classmethod
    def tearDownClass(cls):
        cls.im.stop()
        cls.x.close()
        cls.home.cleanup()

    def start(self, args):
        # The program of a subtest that failed is still running (cleanups come at
        # the end of the test): it goes first, or its window, named as the next
        # one's, would take the next subtest's clicks and keys.
        if getattr(self, "app", None):
            self.app.stop()
        # A server of its own for each program: one left on, or composing for a
        # program that was killed, would meet the next one so (ibus then lets the
        # next one's keys go past anthy, the GTK window's as Vantorel's).
        self.im.start()
        app = Program(self.x, args, TITLE, {"LANG": LOCALE, "XMODIFIERS": f"@im={self.im.name}",
                                            "GTK_IM_MODULE": "xim", "NO_AT_BRIDGE": "1",
                                            "XDG_CONFIG_HOME": os.path.join(self.home.name, "config")})
        self.addCleanup(app.stop)
        self.app = app
        return app

    def programs(self):
        """The GTK window and Vantorel, each with its field and results area: a
        point to click and the control's place."""
        return (("GTK 3", [REFERENCE], ((GTK_FIELD_POINT, GTK_FIELD), (GTK_RESULTS_POINT, GTK_RESULTS))),
                ("Vantorel", [EXE], ((FIELD_START, FIELD), (RESULTS, MEMO))))

    def test_digits_committed_in_one_piece_are_typed_into_the_field(self):
        for name, args, ((field_point, _), _) in self.programs():
            if name != "Vantorel" and not self.im.reference_types:
                continue
            with self.subTest(program=name):
                app = self.start(args)
                self.x.click(app.window, *field_point)
                self.x.key("Home")
                self.im.on()
                self.x.type("12")
                self.x.key("Return")  # commits both digits at once
                # The keys that copy go through the server too, after Return: they
                # reach the control after the commit, however late it comes. (A
                # picture of the field can change before it, as the focus shows.)
                text = unicodedata.normalize("NFKC", self.x.copy_with("ctrl+a", "ctrl+c"))
                self.x.screenshot(os.path.join(SCREENSHOTS, f"im-{self.im.label}-{name[0]}-commit.png"), app.window)
                self.im.off()
                # Vantorel's field overwrites, GTK's entry inserts.
                self.assertEqual(text, "1200000" if name == "Vantorel" else "124000000")
                app.stop()

    def test_what_is_composed_shows_at_the_caret_of_either_control(self):
        for name, args, controls in self.programs():
            for point, (left, top, width, height) in controls:
                with self.subTest(program=name, control=(left, top)):
                    app = self.start(args)
                    self.x.click(app.window, *point)
                    self.x.key("Home")
                    self.im.on()
                    shot = os.path.join(SCREENSHOTS, f"im-{self.im.label}-{name[0]}-{left}.png")
                    before = self.x.screenshot(shot.replace(".png", "-before.png"))
                    self.x.type("ni")
                    composing = wait_for(lambda: changed_area(before, self.x.screenshot(shot)) and shot,
                                         "the composition to show")
                    # What giving up the composition takes away again: composed, not typed.
                    self.x.key("Escape")
                    given_up = shot.replace(".png", "-given-up.png")
                    area = wait_for(lambda: changed_area(composing, self.x.screenshot(given_up)),
                                    "the composition to go")
                    origin = self.x.geometry(app.window)
                    at = (area[0] - origin["x"], area[1] - origin["y"])
                    # Over the control, or just below its caret: not at the window's corner.
                    self.assertTrue(left - 8 <= at[0] < left + width and top <= at[1] <= top + height + BELOW_CARET,
                                    f"{name}: composition at {at}, the control at {(left, top, width, height)}")
                    self.im.off()
                    # Given up, not typed: a window without the input method would
                    # show the letters too, and a caret's blink would pass for their going.
                    if (left, top, width, height) in (GTK_RESULTS, MEMO):
                        text = unicodedata.normalize("NFKC", self.x.read_text_area(app.window, point))
                        self.assertNotRegex(text, "[nに]", f"{name}: the results area")
                    app.stop()


    def candidates_show_at_the_caret_of_either_control(self, convert):
        """What is composed of "ni" is converted (convert types the keys that open
        the server's list of candidates): the list appears beside or below what is
        composed, at the caret, in either of Vantorel's controls, not below the
        window's corner, and there again once the window has moved. The GTK
        window's field takes digits only, what is composed there included: its
        results area is the one judged, and uim-xim places the list at the
        corner of the text view's window, not its caret: there the list is
        judged to be at the control."""
        def list_at_the_caret(app, name, control, shot):
            before = self.x.screenshot(shot.replace(".png", "-before.png"))
            self.x.type("ni")
            composed = wait_for(lambda: changed_area(before, self.x.screenshot(shot)), "the composition")
            # The server's windows and their places: the list opens in a window
            # of its own, or in the one that shows what is composed (fcitx5's).
            placed = lambda: {window: tuple(self.x.geometry(window).values()) for window in self.x.menu_windows()}
            shown = placed()
            convert()
            listed = shot.replace(".png", "-listed.png")
            opened = lambda: [place for window, place in placed().items() if shown.get(window) != place]
            lists = wait_for(lambda: opened() and changed_area(shot, self.x.screenshot(listed)) and opened(),
                             "the list of candidates")
            at = [place[:2] for place in lists]
            if name == "Vantorel":
                # Beside or below the caret's line, where the composition shows
                # (or around it, in the server's window that shows it).
                left, top, width, height = composed
                left, top, width = left - 40, top - 16, width + 80
            else:
                origin = self.x.geometry(app.window)
                left, top, width, height = control
                left, top = left + origin["x"] - 8, top + origin["y"]
            self.assertTrue(any(left <= x <= left + width and top <= y <= top + height + BELOW_CARET
                                for x, y in at), f"{name}: candidates at {at}, the composition at {composed}")
            self.x.key("Escape", "Escape", "Escape")
            wait_for(lambda: not set(placed().values()) & set(lists), "the list to close")

        for name, args, controls in self.programs():
            for point, control in controls:
                if control == GTK_FIELD:
                    continue
                with self.subTest(program=name, control=control[:2]):
                    app = self.start(args)
                    self.x.click(app.window, *point)
                    self.x.key("Home")
                    self.im.on()
                    shot = os.path.join(SCREENSHOTS, f"im-{self.im.label}-{name[0]}-{control[0]}-candidates.png")
                    list_at_the_caret(app, name, control, shot)
                    if name == "Vantorel" and control == MEMO:
                        origin = self.x.geometry(app.window)
                        self.x.xdotool("windowmove", app.window, origin["x"] - 120, origin["y"] + 90)
                        wait_for(lambda: self.x.geometry(app.window)["y"] == origin["y"] + 90, "the window to move")
                        list_at_the_caret(app, name, control, shot.replace(".png", "-moved.png"))
                    self.im.off()
                    app.stop()


class Fcitx5Test(RealInputMethodCase):
    peer = Fcitx5

    def test_candidates_show_at_the_caret_of_either_control(self):
        self.candidates_show_at_the_caret_of_either_control(lambda: self.x.key("space", "space"))


class IBusTest(RealInputMethodCase):
    peer = IBus

    def test_candidates_show_at_the_caret_of_either_control(self):
        # Anthy opens its list at the second conversion.
        self.candidates_show_at_the_caret_of_either_control(lambda: self.x.key("space", "space"))


class IBusWithoutPanelTest(RealInputMethodCase):
    peer = IBusWithoutPanel

    def test_what_is_composed_is_given_up_when_the_keyboard_leaves_the_control(self):
        app = self.start([EXE])
        shot = os.path.join(SCREENSHOTS, "im-ibus-without-panel-V-left.png")
        now = lambda area, name="": pixels(self.x.screenshot(shot.replace(".png", f"{name}.png"), app.window), *area)
        self.x.click(app.window, *RESULTS)
        self.x.key("ctrl+a", "Delete")
        self.x.click(app.window, *FIELD_START)
        field, results = now(FIELD), now(MEMO)  # each as it is without anything composed
        self.x.click(app.window, *RESULTS)
        self.im.on()
        typing = now(MEMO)
        self.x.type("ni")
        wait_for(lambda: now(MEMO, "-composing") != typing, "the composition in the results area")
        # The keyboard goes to the field: nothing composed shows in either.
        self.x.click(app.window, *FIELD_START)
        wait_for(lambda: (now(FIELD), now(MEMO)) == (field, results), "the composition to go")
        # Back in the results area the server starts afresh: what is committed
        # is only what is composed now.
        self.x.click(app.window, *RESULTS)
        self.x.type("ki")
        composing = wait_for(lambda: (lambda seen: seen != typing and seen)(now(MEMO)), "the next composition")
        self.x.key("Return")
        wait_for(lambda: now(MEMO) != composing, "the commit")
        self.im.off()
        self.assertEqual(unicodedata.normalize("NFKC", self.x.read_text_area(app.window, RESULTS)), "\u304d")


class UimTest(RealInputMethodCase):
    peer = Uim

    def test_candidates_show_at_the_caret_of_either_control(self):
        self.candidates_show_at_the_caret_of_either_control(lambda: self.x.key("space", "space"))

    def typing_goes_on(self, app):
        """Digits in the field, composed characters in the results area, read back
        through the clipboard."""
        self.x.click(app.window, *FIELD_START)
        self.x.type("12")
        self.x.click(app.window, *RESULTS)
        self.x.key("ctrl+a", "Delete", "dead_acute", "e", "Multi_key", "equal", "e")
        self.x.click(app.window, *CRYSTAL)
        field = self.x.copy_with("ctrl+a", "ctrl+c")
        self.assertEqual((field, self.x.read_text_area(app.window, RESULTS)), ("1200000", "é€"))

    def test_a_server_that_stops_or_dies_while_a_key_waits_is_passed_over(self):
        for dies in (False, True):
            with self.subTest(dies=dies):
                app = self.start([EXE])
                self.x.click(app.window, *RESULTS)
                self.im.on()
                self.x.type("ni")
                self.im.process.send_signal(signal.SIGSTOP)
                started = time.monotonic()
                self.x.key("k")  # sent to the server, which never answers
                if dies:
                    self.im.stop()
                why = "has gone away" if dies else "does not answer"
                self.assertEqual(app.said(TIMEOUT, lines=1),
                                 f'Vantorel: passing over the input method "uim", which {why}\n')
                # Within the half second the program waits, and a little more to say it.
                self.assertLess(time.monotonic() - started, 0.5 + TIMEOUT / 20)
                self.typing_goes_on(app)
                self.x.screenshot(os.path.join(SCREENSHOTS, f"im-uim-passed-over-{dies}.png"), app.window)
                if not dies:
                    # Ended at last, as a session ends a stopped server: what Xlib still
                    # tells its windows then is no news, and typing goes on.
                    self.im.stop()
                    self.typing_goes_on(app)
                # The window manager's close, with the server still stopped.
                self.x.command(CLOSE_HELPER, str(app.window))
                self.assertEqual(app.exit_code(), 0)
                self.assertEqual(app.said(0.2), "")


del RealInputMethodCase

if __name__ == "__main__":
    unittest.main(verbosity=2)
