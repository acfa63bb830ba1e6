"""Frequencies pasted into the crystal field as datasheets, part lists and shops
write them, through the real clipboard (xclip) into the real window, in C,
German and French locales; and the note that says why input was refused,
seen on screen at 96 and 192 dpi and with the window at the screen's edges."""

import os
import subprocess
import unittest

from xsession import TIMEOUT, Program, SessionTestCase, XSession, tools_missing, wait_for

from main_window_layout import BRGH_LIST, CRYSTAL, EXE, FIELD, MEMO, RESULTS, SCREENSHOTS, TITLE
from screen import pixels
# The module, not its test case: a test case imported by name would run here again.
import test_screen_edges
from test_screen_edges import cardinals, stop

REFUSED = None
NBSP, THIN, NARROW = "\u00a0", "\u2009", "\u202f"
INFO_BACKGROUND = (255, 255, 225)  # the note's, as a tooltip's in the classic scheme
SHOWN_SECONDS = 5  # how long a note stays up by itself

# What each paste leaves in the field, in C.UTF-8, de_DE.UTF-8 and fr_FR.UTF-8
# (REFUSED: the field keeps what it held, START). The manual page has the same table.
START = "1234"
PASTES = [
    ("20 MHz", "20000000", "20000000", "20000000"),
    ("20MHz", "20000000", "20000000", "20000000"),
    ("20.000 MHz", "20000000", REFUSED, "20000000"),  # de: 20 000 MHz, more than nine digits
    ("11.0592 MHz", "11059200", "11059200", "11059200"),
    ("11.0592MHz", "11059200", "11059200", "11059200"),
    ("32.768 kHz", "32768", "32768000", "32768"),
    ("32768 Hz", "32768", "32768", "32768"),
    ("20,000,000", "20000000", REFUSED, REFUSED),
    ("20,000", "20000", "20", "20"),
    ("4 000 000", "4000000", "4000000", "4000000"),
    (f"4{NBSP}000{NBSP}000", "4000000", "4000000", "4000000"),
    (f"4{THIN}000{THIN}000", "4000000", "4000000", "4000000"),
    (f"4{NARROW}000{NARROW}000", "4000000", "4000000", "4000000"),
    ("4'000'000", "4000000", "4000000", "4000000"),
    ("11,0592 MHz", REFUSED, "11059200", "11059200"),
    ("20.000.000", REFUSED, "20000000", REFUSED),
    ("1.843,2 kHz", REFUSED, "1843200", REFUSED),
    ("20000000\n", "20000000", "20000000", "20000000"),
    ("  8000000  ", "8000000", "8000000", "8000000"),
    ("\uff12\uff10\uff10\uff10\uff10\uff10\uff10\uff10", "20000000", "20000000", "20000000"),
    ("\uff12\uff10 MHz", "20000000", "20000000", "20000000"),
    ("4 MHZ\r\n", "4000000", "4000000", "4000000"),
    ("11.05925 MHz", "11059250", "11059250", "11059250"),  # a whole number of hertz after all
    ("11.0592503 MHz", REFUSED, REFUSED, REFUSED),
    ("1.8432e6", REFUSED, REFUSED, REFUSED),
    ("0x1312D00", REFUSED, REFUSED, REFUSED),
    ("abc", REFUSED, REFUSED, REFUSED),
    ("20 GHz", REFUSED, REFUSED, REFUSED),
    ("1234567890", REFUSED, REFUSED, REFUSED),
    ("20 MHz\n8 MHz", REFUSED, REFUSED, REFUSED),
]
LOCALES = ["C.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"]


class NoteWatch:
    """The notes that come up: override-redirect windows that were not there before."""

    def __init__(self, session):
        self.session = session
        self.before = set(session.menu_windows())

    def shown(self):
        return next(iter(set(self.session.menu_windows()) - self.before), None)

    def wait(self, what):
        return wait_for(self.shown, f"the note for {what}")


class PastesAsWrittenTest(SessionTestCase):
    def paste(self, app, text):
        """Triple click on the field, as on a number to replace, and Ctrl+V."""
        self.x.set_clipboard(text)
        self.x.xdotool("mousemove", "--window", app.window, *CRYSTAL)
        self.x.xdotool("click", "--repeat", "3", "--delay", "40", "1")
        self.x.key("ctrl+v")

    def content(self, app):
        self.x.click(app.window, *CRYSTAL)
        return self.x.copy_with("ctrl+a", "ctrl+c")

    def test_each_paste_in_each_locale(self):
        for column, locale in enumerate(LOCALES, start=1):
            app = Program(self.x, [EXE], TITLE, {"LC_ALL": locale})
            try:
                for row in PASTES:
                    pasted, expected = row[0], row[column]
                    with self.subTest(pasted=pasted, locale=locale):
                        # From a content that no row leaves, so that each shows whether it was taken.
                        self.paste(app, START)
                        wait_for(lambda: self.content(app) == START, f"the field to start from {START}")
                        watch = NoteWatch(self.x)
                        self.paste(app, pasted)
                        if expected is REFUSED:
                            watch.wait(repr(pasted))
                            self.assertEqual(self.content(app), START)
                        else:
                            content = wait_for(lambda: (lambda c: c if c != START else None)(self.content(app)),
                                               f"{pasted!r} to arrive")
                            self.assertEqual(content, expected)
                            self.assertIsNone(watch.shown())
            finally:
                app.stop()

    def test_a_frequency_is_one_undoable_change_with_the_caret_after_its_digits(self):
        app = Program(self.x, [EXE], TITLE, {"LC_ALL": "C.UTF-8"})
        try:
            self.x.click(app.window, *CRYSTAL)
            self.x.key("Home", "Right", "Right")  # a frequency replaces the whole field, wherever the caret is
            self.x.set_clipboard("11.0592 MHz")
            self.x.key("ctrl+v", "5")
            wait_for(lambda: self.content(app) == "110592005", "a digit typed after the pasted hertz")
            self.x.key("End", "BackSpace", "ctrl+z")  # undoes the Backspace
            self.assertEqual(self.content(app), "110592005")
            self.x.key("ctrl+z", "ctrl+z")  # the digit typed, then back: undo is one level
            self.x.set_clipboard("20 MHz")
            self.x.key("ctrl+a", "ctrl+v")
            wait_for(lambda: self.content(app) == "20000000", "the second paste")
            self.x.key("ctrl+z")
            self.assertEqual(self.content(app), "110592005")
        finally:
            app.stop()


def raw_clipboard(session, data):
    """Owns the clipboard with bytes that need not be UTF-8; returns the owner."""
    owner = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-target", "UTF8_STRING", "-i"],
                             env=session.env, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    owner.stdin.write(data)
    owner.stdin.close()
    wait_for(lambda: subprocess.run(["xclip", "-selection", "clipboard", "-o", "-target", "TARGETS"],
                                    env=session.env, capture_output=True, timeout=TIMEOUT).returncode == 0,
             "the raw clipboard")
    return owner


class RefusalNoteTest(unittest.TestCase):
    """The note of each kind of refusal: where it is, how it looks, how it goes."""

    def start(self, dpi=96, size=(1024, 768)):
        self.assertEqual(tools_missing(), [])
        session = XSession(*size)
        self.addCleanup(session.close)
        self.screen = size
        if dpi != 96:
            subprocess.run(["xrdb", "-nocpp", "-merge"], input=f"Xft.dpi:\t{dpi}\n".encode(), env=session.env,
                           check=True, timeout=TIMEOUT)
        app = Program(session, [EXE], TITLE, {"LC_ALL": "C.UTF-8"})
        self.addCleanup(app.stop)
        return session, app

    def check_note(self, session, app, note, control, scale, name):
        """The note: on screen, beside the control (below it, or above it where
        the screen ends), of the tooltip's colours with text drawn in it, at the
        window's scale; returns its geometry."""
        shown = session.geometry(note)
        origin = session.geometry(app.window)
        screen = dict(zip(("width", "height"), self.screen))
        shot = session.screenshot(os.path.join(SCREENSHOTS, f"refusal-note-{name}.png"))
        left, top, width, height = (origin["x"] + scale(control[0]), origin["y"] + scale(control[1]),
                                    scale(control[2]), scale(control[3]))
        self.assertGreaterEqual(shown["x"], 0, shown)
        self.assertGreaterEqual(shown["y"], 0, shown)
        self.assertLessEqual(shown["x"] + shown["width"], screen["width"], shown)
        self.assertLessEqual(shown["y"] + shown["height"], screen["height"], shown)
        self.assertTrue(shown["y"] >= top + height or shown["y"] + shown["height"] <= top, (shown, top, height))
        if left >= 0 and left + shown["width"] <= screen["width"]:
            self.assertEqual(shown["x"], left, shown)
        # The window's face at its scale: 11 pixels at 96 dpi, with a little room.
        self.assertTrue(scale(14) <= shown["height"] <= scale(24), shown)
        inside = pixels(shot, shown["x"] + 2, shown["y"] + 2, shown["width"] - 4, shown["height"] - 4)
        colours = [pixel for row in inside for pixel in row]
        self.assertGreater(colours.count(INFO_BACKGROUND), len(colours) // 2)
        self.assertTrue(any(sum(pixel) < 150 for pixel in colours), "no text in the note")
        return shown

    def refuse(self, session, app, steps, what):
        watch = NoteWatch(session)
        for kind, value in steps:
            if kind == "click":
                session.click(app.window, *value)
            elif kind == "type":
                session.type(value)
            elif kind == "clipboard":
                session.set_clipboard(value)
            else:
                session.key(value)
        return watch.wait(what)

    def test_every_kind_of_refusal_shows_a_note_at_96_and_192_dpi(self):
        refusals = [
            ("typed-letter", FIELD, [("click", CRYSTAL), ("type", "a")]),
            ("no-room", FIELD, [("click", CRYSTAL), ("key", "End"), ("clipboard", "123"), ("key", "ctrl+v")]),
            ("not-a-frequency", FIELD, [("click", CRYSTAL), ("clipboard", "1.8432e6"), ("key", "ctrl+v")]),
            ("too-many-digits", FIELD, [("click", CRYSTAL), ("clipboard", "20 GHz"), ("key", "ctrl+v")]),
            ("not-whole-hertz", FIELD, [("click", CRYSTAL), ("clipboard", "11.0592503 MHz"), ("key", "ctrl+v")]),
            ("not-utf8-field", FIELD, [("click", CRYSTAL), ("raw", b"4\xff0"), ("key", "ctrl+v")]),
            ("not-utf8-results", MEMO, [("click", RESULTS), ("raw", b"caf\xe9"), ("key", "ctrl+v")]),
            ("results-full", MEMO, [("click", RESULTS), ("clipboard", "x" * ((1 << 20) + 1)), ("key", "ctrl+v")]),
        ]
        for dpi in (96, 192):
            session, app = self.start(dpi, (1600, 1200))
            scale = lambda figure: figure * dpi // 96
            point = lambda p: (scale(p[0]), scale(p[1]))
            for name, control, steps in refusals:
                with self.subTest(name, dpi=dpi):
                    owner = None
                    scaled = []
                    for kind, value in steps:
                        if kind == "raw":
                            owner = raw_clipboard(session, value)
                        else:
                            scaled.append((kind, point(value) if kind == "click" else value))
                    try:
                        note = self.refuse(session, app, scaled, name)
                        self.check_note(session, app, note, control, scale, f"{name}-{dpi}dpi")
                        # It leaves the keyboard where it was, and goes at the next key.
                        session.key("shift")
                        wait_for(lambda: note not in session.menu_windows(), "the note to go at the next key")
                    finally:
                        if owner is not None:
                            owner.kill()
                            owner.wait()

    def test_the_note_goes_by_itself_and_leaves_the_keyboard_to_the_field(self):
        session, app = self.start()
        session.click(app.window, *CRYSTAL)
        session.key("End")
        note = self.refuse(session, app, [("type", "x")], "a typed letter")
        self.assertEqual(int(session.command("xdotool", "getwindowfocus").strip()), app.window)
        wait_for(lambda: note not in session.menu_windows(), "the note to go by itself",
                 timeout=SHOWN_SECONDS + TIMEOUT)
        # The same refusal again, and a digit typed while it is up: the digit is taken.
        note = self.refuse(session, app, [("type", "x")], "a typed letter again")
        session.type("5")
        wait_for(lambda: note not in session.menu_windows(), "the note to go at the digit")
        session.click(app.window, *CRYSTAL)
        self.assertEqual(session.copy_with("ctrl+a", "ctrl+c"), "40000005")

    def test_the_note_stays_on_screen_at_the_screen_edges(self):
        session, app = self.start()
        width, height = self.screen
        session.click(app.window, *BRGH_LIST)
        cases = [
            # The field's bottom edge 10 pixels below the screen's: the note goes above it.
            ("bottom", (300, height - (FIELD[1] + FIELD[3]) + 10), FIELD, [("click", CRYSTAL), ("type", "a")]),
            ("left", (-60, 300), FIELD, [("click", CRYSTAL), ("type", "a")]),
            ("right", (width - MEMO[0] - 80, 300), MEMO,
             [("click", RESULTS), ("clipboard", "x" * ((1 << 20) + 1)), ("key", "ctrl+v")]),
            ("top", (300, -40), FIELD, [("click", CRYSTAL), ("type", "a")]),
        ]
        for name, place, control, steps in cases:
            with self.subTest(name):
                session.xdotool("windowmove", app.window, *place)
                wait_for(lambda: (session.geometry(app.window)["x"], session.geometry(app.window)["y"]) == place,
                         "the window to move")
                note = self.refuse(session, app, steps, name)
                shown = self.check_note(session, app, note, control, lambda figure: figure, f"edge-{name}")
                if name == "bottom":
                    origin = session.geometry(app.window)
                    self.assertLessEqual(shown["y"] + shown["height"], origin["y"] + FIELD[1])
                session.key("shift")
                wait_for(lambda: note not in session.menu_windows(), "the note to go")

    def test_the_note_leaves_a_panel_uncovered(self):
        """Under openbox with a panel along the bottom, the field just above the
        panel: the note goes above the field, within the work area."""
        session, app = self.start()
        width, height = self.screen
        for peer in test_screen_edges.FitToScreenTest.start_desktop(session, 40, height):
            self.addCleanup(stop, peer)
        work = wait_for(lambda: cardinals(session, "root", "_NET_WORKAREA"), "the work area")
        frame = cardinals(session, app.window, "_NET_FRAME_EXTENTS") or [0, 0, 0, 0]
        target = (300, work[1] + work[3] - frame[3] - (FIELD[1] + FIELD[3]) - 4)
        session.xdotool("windowmove", app.window, *target)
        wait_for(lambda: abs(session.geometry(app.window)["y"] - target[1]) <= frame[2], "the window to move")
        session.focus(app.window)
        note = self.refuse(session, app, [("click", CRYSTAL), ("type", "a")], "a letter above the panel")
        shown = self.check_note(session, app, note, FIELD, lambda figure: figure, "above-the-panel")
        self.assertLessEqual(shown["y"] + shown["height"], work[1] + work[3], (shown, work))
        self.assertLessEqual(shown["y"] + shown["height"], session.geometry(app.window)["y"] + FIELD[1], shown)


if __name__ == "__main__":
    unittest.main(verbosity=2)
