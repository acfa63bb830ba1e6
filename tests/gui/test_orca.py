"""Vantorel as a blind user meets it: the real program under Debian's screen
reader Orca (run under dbus-run-session), driven by keyboard alone with real X
keys, judged by what Orca would speak. The expectations are what Orca says for
the same window built of standard GTK 3 widgets (gtk_reference.py), and one
more: tabbed into, the crystal field is named as well as read (GTK's entry tells
of its selection before its focus, and Orca then skips the name). How a role is
worded ("push button" in Orca 43, "button" in Orca 48) is what this Orca says
for the reference window: what stays fixed is what Vantorel itself says."""

import os
import re
import unittest

from screen_reader import Orca
from xsession import Program, SessionTestCase

from test_main_window import EXE, SCREENSHOTS, START_LINES, TITLE

REFERENCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "gtk_reference.py")
MESSAGE = "'' is not a valid integer value."
REFERENCE_TITLE = "Reference window"
HOLD = 0.1  # seconds a key is held down, and between keys


def role_words(orca, x):
    """How this Orca words the roles of a frame and of a button: what it says
    after the names of the reference window and of its Calculate button (reached
    as in Vantorel: Tab, Tab from the baud list), as regular expressions."""
    mark = orca.mark()
    reference = Program(x, [REFERENCE, REFERENCE_TITLE], REFERENCE_TITLE)
    try:
        said = orca.wait_said(mark, rf"^{REFERENCE_TITLE} \w", r"^600\b")
        frame = next(line for line in said if line.startswith(REFERENCE_TITLE + " "))
        orca.wait_idle()
        mark = orca.mark()
        x.key("Tab", "Tab")
        button = orca.wait_said(mark, r"^Calculate \w")[-1]
        orca.wait_idle()
        x.key("shift")  # as after every test: the next window starts after a plain key
        orca.wait_idle()
    finally:
        reference.stop()
    orca.wait_idle()

    def role(utterance, name):
        return re.escape(re.match(r"[\w ]*\w", utterance[len(name) + 1:]).group(0))

    return role(frame, REFERENCE_TITLE), role(button, "Calculate")


class OrcaTest(SessionTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        os.environ["DISPLAY"] = cls.x.display
        try:
            cls.orca = Orca(cls.x, keep_log=os.path.join(SCREENSHOTS, "orca.log"))
            frame, button = role_words(cls.orca, cls.x)
        except BaseException:
            if hasattr(cls, "orca"):
                cls.orca.close()
            super().tearDownClass()
            raise
        # The window and a button as this Orca announces them.
        cls.frame_role = frame
        cls.frame = f"Vantorel for PIC {frame}"
        cls.calculate = f"Calculate {button}"
        cls.ok = f"OK {button}"

    @classmethod
    def tearDownClass(cls):
        cls.orca.close()
        super().tearDownClass()

    def setUp(self):
        self.started = self.orca.mark()
        self.app = Program(self.x, [EXE], TITLE)
        # A listener waits to hear the window before the first key: the program
        # joins the bus only after its first frame. A set-up that fails has no
        # tear-down: the program goes with it, or the next test's window would
        # find this one.
        try:
            self.orca.wait_said(self.started, rf"^{self.frame}", r"^600\b")
        except BaseException:
            self.app.stop()
            raise

    def tearDown(self):
        # Orca takes a window activation right after a key that it consumed for
        # the side effect of a key grab, and says nothing: the next program
        # starts after a plain key, as it would for a user.
        if self.app.alive():
            self.orca.wait_idle()
            self.x.key("shift")
            self.orca.wait_idle()
        self.app.stop()
        self.assertTrue(self.orca.alive(), "Orca stopped")

    def press(self, *keys, said):
        """Presses keys, each held down a moment as a person holds it, and waits
        until Orca has said each of the patterns, in order; returns what it said.
        Orca 48 judges a caret move by the last key it was told of: a key let go
        at once (Ctrl+Home's Home released after Ctrl) can reach it before the
        move it caused, and the move is then read as that of another key."""
        self.orca.wait_idle()
        mark = self.orca.mark()
        strokes = []
        for key in keys:
            strokes += ["keydown", key, "sleep", HOLD, "keyup", key, "sleep", HOLD]
        self.x.xdotool(*strokes)
        return self.orca.wait_said(mark, *said)

    def type(self, text, said):
        self.orca.wait_idle()
        mark = self.orca.mark()
        self.x.type(text)
        return self.orca.wait_said(mark, *said)

    def calculate_and_go_to_the_results(self):
        """From the start: Tab to Calculate, press it, Tab on to the results."""
        self.press("Tab", "Tab", said=[rf"^{self.calculate}"])
        self.press("space", said=[r"^space"])
        self.press("Tab", "Tab", said=[r"^Results"])

    def results(self):
        # Orca puts the caret where its reading stopped: after it, not during it.
        self.orca.wait_idle()
        return self.x.copy_with("ctrl+a", "ctrl+c")

    def test_the_window_and_its_focused_list_are_announced_at_start(self):
        self.orca.wait_said(self.started, rf"^{self.frame}", r"^Baud Rate", r"^600\b")

    def test_where_am_i_and_the_window_title(self):
        self.press("KP_Enter", said=[r"^600\b", r"\b1 of 11\b"])
        self.press("Insert+KP_Enter", said=[r"^Vantorel for PIC\.?$"])

    def test_each_tab_names_the_control_and_speaks_its_value(self):
        self.press("Tab", said=[r"^BRGH", r"^0\.?$"])
        self.press("Tab", said=[rf"^{self.calculate}"])
        self.press("Tab", said=[r"^Crystal \(Hz\)", r"\b4000000\s*selected"])
        self.press("Tab", said=[r"^Results"])

    def test_typed_digits_are_echoed(self):
        self.press("shift+Tab", "shift+Tab", said=[r"^Crystal \(Hz\)"])
        self.type("8", said=[r"^8\s*$"])
        self.type("9", said=[r"^9\s*$"])
        self.press("ctrl+a", said=[r"\b89\s*selected|^entire document selected"])  # as GTK, or as Orca says it itself

    def test_the_results_are_read_line_by_line(self):
        self.calculate_and_go_to_the_results()
        self.press("ctrl+Home", said=[r"^Required\s+Baud = 600\s*$"])
        self.press("Down", said=[r"^Generated Baud = 600\.9615\s*$"])
        self.press("Down", said=[r"^Error = 0\.1603 %\s*$"])
        self.press("Up", said=[r"^Generated Baud = 600\.9615\s*$"])
        self.press("KP_Up", said=[r"^Generated Baud = 600\.9615\s*$"])  # read the current line

    def test_orca_commands_in_the_results_leave_them_as_they_are(self):
        self.calculate_and_go_to_the_results()
        self.press("ctrl+Home", said=[r"^Required\s+Baud = 600\s*$"])
        self.press("KP_Enter", said=[r"^Results", r"^Required\s+Baud = 600"])  # where am I: the area, its line
        self.press("KP_Add", said=[r"^BRGH = 103\s*$"])  # say all, to the last line
        self.assertEqual(self.results(), "\n".join(START_LINES) + "\n")

    def test_the_error_box_is_spoken_once_and_then_the_window(self):
        self.press("shift+Tab", "shift+Tab", said=[r"^Crystal \(Hz\)"])
        self.press("Delete", "shift+Tab", said=[rf"^{self.calculate}"])
        shown = self.orca.mark()
        self.press("space", said=[r"^alert\b", re.escape(MESSAGE), rf"^{self.ok}"])
        closed = self.orca.mark()
        self.press("Return", said=[r"^Vantorel for PIC\b", rf"^{self.calculate}"])
        self.orca.wait_idle()
        self.assertEqual(sum(MESSAGE in said for said in self.orca.spoken(shown)), 1, self.orca.spoken(shown))
        self.assertEqual(sum(said.startswith("Vantorel for PIC") for said in self.orca.spoken(closed)), 1,
                         self.orca.spoken(closed))

    def test_the_window_is_announced_again_when_it_is_activated_again(self):
        self.press("Tab", said=[r"^0\.?$"])
        mark = self.orca.mark()
        other = Program(self.x, [REFERENCE, "Another window"], "Another window")
        try:
            self.orca.wait_said(mark, rf"^(Another window {self.frame_role}|600\b)")  # its frame, or its list
        finally:
            mark = self.orca.mark()
            other.stop()
        self.orca.wait_said(mark, rf"^{self.frame}", r"^BRGH", r"^0\.?$")


if __name__ == "__main__":
    unittest.main(verbosity=2)
