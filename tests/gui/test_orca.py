"""Vantorel as a blind user meets it: the real program under Debian's screen
reader Orca (run under dbus-run-session), driven by real X keys and the pointer,
judged by what Orca would speak. The expectations are what Orca says for
the same window built of standard GTK 3 widgets (gtk_reference.py), and one
more: tabbed into, the crystal field is named as well as read (GTK's entry tells
of its selection before its focus, and Orca then skips the name). How a role is
worded ("push button" in Orca 43, "button" in Orca 48) is what this Orca says
for the reference window: what stays fixed is what Vantorel itself says."""

import os
import re
import unittest

import pyatspi

import screen
from main_window_layout import BAUDS, MEMO
from screen_reader import Orca
from xsession import Program, TimedOut, XSession, tools_missing, wait_for

from main_window_driver import START_LINES
from main_window_layout import EXE, SCREENSHOTS, TITLE

REFERENCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "gtk_reference.py")
MESSAGE = "'' is not a valid integer value."
NOTE = "Only digits fit here"  # the note of a letter typed into the crystal field
REFERENCE_TITLE = "Reference window"
# The text attributes of a face, as Orca names them.
FACE = ("family name", "size", "weight", "style", "foreground color", "background color")


def role_words(orca, x):
    """How this Orca words the roles of a frame and of a button, and a text
    selected in full: what it says after the names of the reference window and
    of its Calculate button (reached as in Vantorel: Tab, Tab from the baud
    list), and after the value of its crystal field (the next Tab), as regular
    expressions."""
    # Orca just started may not listen for windows yet (on a loaded machine it
    # said only the focused "600." of the first one): that window is opened again.
    for last in (False, True):
        mark = orca.mark()
        reference = Program(x, [REFERENCE, REFERENCE_TITLE], REFERENCE_TITLE)
        try:
            said = orca.wait_said(mark, rf"^{REFERENCE_TITLE} \w", r"^600\b")
            break
        except TimedOut:
            reference.stop()
            if last:
                raise
            orca.wait_idle()
    try:
        frame = next(line for line in said if line.startswith(REFERENCE_TITLE + " "))
        orca.wait_idle()
        mark = orca.mark()
        x.key("Tab", "Tab")
        button = orca.wait_said(mark, r"^Calculate \w")[-1]
        orca.wait_idle()
        mark = orca.mark()
        x.key("Tab")
        field = "\n".join(orca.wait_said(mark, r"\b4000000\s*\w"))
        selected = re.escape(re.search(r"\b4000000\s*(\w[\w ]*\w|\w)", field).group(1))
        orca.wait_idle()
        x.key("shift")  # as after every test: the next window starts after a plain key
        orca.wait_idle()
    finally:
        reference.stop()
    orca.wait_idle()

    def role(utterance, name):
        return re.escape(re.match(r"[\w ]*\w", utterance[len(name) + 1:]).group(0))

    return role(frame, REFERENCE_TITLE), role(button, "Calculate"), selected


# One display and one Orca for the whole module: the accessibility bus, which
# the D-Bus session starts once, serves the first display only. Orca reviews
# the mouse too (it reads what the pointer comes to rest on); the keyboard's
# tests never move the pointer.
SHARED = {}


def tearDownModule():
    if SHARED:
        SHARED["orca"].close()
        SHARED["x"].close()


class OrcaSessionTestCase(unittest.TestCase):
    """Tests that share the module's display and Orca: self.x and self.orca."""

    @classmethod
    def setUpClass(cls):
        if not SHARED:
            missing = tools_missing()
            if missing:
                raise RuntimeError(f"missing tools: {missing}")
            x = XSession()
            os.environ["DISPLAY"] = x.display
            x.xdotool("mousemove", 0, 0)  # over no window
            try:
                orca = Orca(x, keep_log=os.path.join(SCREENSHOTS, "orca.log"), mouse_review=True)
            except BaseException:
                x.close()
                raise
            SHARED.update(x=x, orca=orca)
            SHARED["roles"] = role_words(orca, x)
        cls.x, cls.orca = SHARED["x"], SHARED["orca"]
        frame, button, selected = SHARED["roles"]
        # The window and a button as this Orca announces them.
        cls.frame_role = frame
        cls.frame = f"Vantorel for PIC {frame}"
        cls.calculate = f"Calculate {button}"
        cls.ok = f"OK {button}"
        cls.selected = selected


class OrcaTest(OrcaSessionTestCase):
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
        """Presses keys, each held down until Orca has heard what it did (see
        Orca.press_held), and waits until Orca has said each of the patterns, in
        order; returns what it said."""
        self.orca.wait_idle()
        mark = self.orca.mark()
        self.orca.press_held(*keys)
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
        self.press("Tab", said=[r"^Crystal \(Hz\)", rf"\b4000000\s*{self.selected}"])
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

    def test_the_note_of_a_refused_paste_is_spoken_once(self):
        self.press("shift+Tab", "shift+Tab", said=[r"^Crystal \(Hz\)"])
        for pasted, note, to_next in (("20 GHz", "20 GHz does not fit in nine digits of hertz", "Tab"),
                                      ("x" * ((1 << 20) + 1), "The results area holds at most 1 MiB", None)):
            self.x.set_clipboard(pasted)
            mark = self.orca.mark()
            # Orca 43 says the role and the text in one utterance, Orca 48 in two.
            self.press("ctrl+v", said=[rf"^notification\s+{re.escape(note)}\.?$"])
            self.orca.wait_idle(quiet=1.0)
            self.assertEqual(sum(note in said for said in self.orca.spoken(mark)), 1, self.orca.spoken(mark))
            if to_next:
                self.press(to_next, said=[r"^Results"])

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


# ----- beside the GTK 3 reference window

def as_item(gtk):
    """A pattern for a menu item that GTK's was said as ("Cut."): the same name,
    with the item's shortcut after it if it has one."""
    name = gtk.rstrip(".")
    return rf"^{re.escape(name)}( \S+)?\.$"


# A menu item's shortcut, which Orca 48 says on its own after the item's name.
SHORTCUT = re.compile(r"(?:(?:Ctrl|Shift|Alt)\+)+\S+\.")


def with_shortcuts_joined(utterances):
    """The utterances with a shortcut said on its own joined to the item before
    it ("Cut.", "Ctrl+X." as "Cut Ctrl+X."), as Orca 43 says them."""
    joined = []
    for said in utterances:
        if joined and SHORTCUT.fullmatch(said):
            joined[-1] = f"{joined[-1].rstrip('.')} {said}"
        else:
            joined.append(said)
    return joined


class StepsBesideGtk(OrcaSessionTestCase):
    """Steps run in the GTK 3 reference window and then in Vantorel under the
    same Orca: Vantorel's step is judged by what Orca said for the reference at
    that step, the same words of Orca's own (the role, the state) with
    Vantorel's own names, values and lines."""

    def setUp(self):
        self.app = None

    def tearDown(self):
        self.stop()
        self.assertTrue(self.orca.alive(), "Orca stopped")

    def start(self, program):
        self.stop()
        mark = self.orca.mark()
        self.app = Program(self.x, [program], TITLE)
        # GTK's activation of its window goes unheard at times (it tells it as
        # soon as it has joined the bus; Orca then reads the focused list
        # alone); Vantorel tells it once its bridge listens, and is always heard.
        if program == REFERENCE:
            self.orca.wait_said(mark, r"^600\b")
        else:
            self.orca.wait_said(mark, rf"^{self.frame}", r"^600\b")

    def stop(self):
        if self.app is not None and self.app.alive():
            self.orca.wait_idle()
            self.x.key("shift")
            self.orca.wait_idle()
        if self.app is not None:
            self.app.stop()
        self.app = None

    def hear(self, *keys, said=()):
        """Presses keys and returns what Orca said for them of its own (Orca.said):
        once it has said the patterns, if any, and then been quiet a while."""
        self.orca.wait_idle()
        mark = self.orca.mark()
        self.orca.press_held(*keys)
        if said:
            self.orca.wait_said(mark, *said)
        self.orca.wait_idle(quiet=1.0)
        return self.orca.said(mark)

    def in_the_reference(self, steps):
        """What Orca says at each step (keys) in the GTK 3 reference window."""
        self.start(REFERENCE)
        heard = [self.hear(*keys) for keys in steps]
        self.stop()
        return heard

    def assertSaidAsGtk(self, ours, gtk, items=False):
        """The same utterances; menu items may add their shortcut."""
        if items:
            ours = with_shortcuts_joined(ours)
        self.assertEqual(len(ours), len(gtk), (ours, gtk))
        for mine, theirs in zip(ours, gtk):
            if items and mine != theirs:
                self.assertRegex(mine, as_item(theirs), (ours, gtk))
            else:
                self.assertEqual(mine, theirs, (ours, gtk))

    def assertBackInTheField(self, ours, gtk, silently):
        """Back from a menu: the window, in Orca's words for it as for GTK's, and
        then, where Orca reads the field again, the field with its name and value
        in Orca's words for a value selected in full, and nothing else. Orca 43
        reads GTK's field again; Orca 48 does where it handles the Escape key
        before the window is active again, and otherwise puts its focus back on
        the field as it handles the key, without a word (GTK's window is active
        again sooner or later than that; Vantorel's, from its own loop, sooner).
        silently: whether Orca put its focus on Vantorel's field without a word."""
        frame = gtk[0]
        self.assertIn(frame, ours)
        after = " ".join(ours[ours.index(frame) + 1:])
        if after or len(gtk) > 1 and not silently:
            self.assertRegex(after, rf"^Crystal \(Hz\).*\b4000000\s*{self.selected}\.?$", (ours, gtk))

    def find(self, test):
        """The program's object on the bus that passes test; None while there is none."""
        for application in pyatspi.Registry.getDesktop(0):
            if application is not None and application.get_process_id() == self.app.process.pid:
                return pyatspi.findDescendant(application, test)
        return None

    def rest_on(self, point):
        """Rests the pointer on a point and returns all that Orca said."""
        self.orca.wait_idle()
        mark = self.orca.mark()
        self.x.xdotool("mousemove", *point)
        self.orca.wait_idle(quiet=1.5)
        return self.orca.spoken(mark)

    @staticmethod
    def calculate_and_go_to_the_results():
        return [("Tab", "Tab"), ("space",), ("Tab", "Tab")]

    def start_and_hear_the_way_to_the_results(self):
        """Vantorel started and taken through those steps, each heard."""
        self.start(EXE)
        self.hear("Tab", "Tab", said=[rf"^{self.calculate}"])
        self.hear("space", said=[r"^space"])
        self.hear("Tab", "Tab", said=[r"^Results"])


class BesideTheGtkWindowTest(StepsBesideGtk):
    """Beyond Tab and the arrows: the edit menu, text attributes, the caret on
    a selection, a blank position."""

    def test_the_edit_menu_of_the_field(self):
        to_field = ("shift+Tab", "shift+Tab")
        steps = [to_field, ("shift+F10",), ("Down",), ("Down",), ("Down",), ("Escape",)]
        gtk = self.in_the_reference(steps)
        # What Orca says of the menu's window and the menu (Orca 43 names the
        # menu alone), then the first item.
        *around, first = gtk[1]
        self.start(EXE)
        self.hear(*to_field, said=[r"^Crystal \(Hz\)"])
        opened = self.hear("shift+F10", said=["^" + re.escape(said) + "$" for said in around] + [as_item(first)])
        self.assertSaidAsGtk(opened, gtk[1], items=True)
        for step in range(2, 5):
            # Greyed items are passed over, as in GTK's menu.
            self.assertSaidAsGtk(self.hear("Down", said=[as_item(g) for g in gtk[step]]), gtk[step],
                                 items=True)
        mark = self.orca.mark()
        closed = self.hear("Escape", said=[rf"^{self.frame}"])
        self.assertBackInTheField(closed, gtk[5], self.orca.focus_moved_silently(mark))

    def test_the_edit_menu_of_the_results(self):
        steps = self.calculate_and_go_to_the_results() + [("Menu",), ("Down",), ("Escape",)]
        gtk = self.in_the_reference(steps)
        self.start_and_hear_the_way_to_the_results()
        # GTK's text view highlights its first item that can be chosen at the
        # first arrow, Vantorel's menu at once: the two keys together say the same.
        *around, first = gtk[3] + gtk[4]
        opened = self.hear("Menu", said=["^" + re.escape(said) + "$" for said in around] + [as_item(first)])
        self.assertSaidAsGtk(opened + self.hear("Down"), gtk[3] + gtk[4], items=True)
        mark = self.orca.mark()
        closed = self.hear("Escape", said=[rf"^{self.frame}"])
        # The window, and the results as GTK's where Orca reads them again (see
        # assertBackInTheField).
        self.assertEqual(closed[:1], gtk[5][:1])
        if closed[1:] or gtk[5][1:] and not self.orca.focus_moved_silently(mark):
            self.assertEqual(closed[1:2], gtk[5][1:2], (closed, gtk[5]))

    def test_insert_f_reads_the_face_of_the_results_and_of_the_field(self):
        steps = self.calculate_and_go_to_the_results() + [("ctrl+Home",), ("Insert+f",), ("shift+Tab",),
                                                          ("Insert+f",)]
        gtk = self.in_the_reference(steps)
        self.start_and_hear_the_way_to_the_results()
        self.hear("ctrl+Home", said=[r"^Required\s+Baud = 600"])
        for control, (ours, theirs) in {"results": (self.hear("Insert+f", said=[r"^size: "]), gtk[4]),
                                        "field": (self.hear("shift+Tab", said=[r"^Crystal"]) and
                                                  self.hear("Insert+f", said=[r"^size: "]), gtk[6])}.items():
            # The attributes of the face that GTK's text has, in Orca's words, here
            # of the control's own face. (Orca 48 reads the layout's too, which
            # GTK gives of every text: direction, justification, language, wrap mode.)
            attributes = lambda said: {name: value for name, value in
                                       (line.split(": ", 1) for line in said if ": " in line) if name in FACE}
            mine, reference = attributes(ours), attributes(theirs)
            self.assertEqual(list(mine), list(reference), (control, ours, theirs))
            self.assertRegex(mine["size"], r"^\d+$")
            self.assertEqual(mine["family name"], "Liberation Sans")
            self.assertEqual(mine["background color"], reference["background color"])  # white in both
            self.assertNotEqual(mine["foreground color"], mine["background color"])

    def test_right_on_a_selection_in_the_results_ends_it_at_its_end(self):
        steps = self.calculate_and_go_to_the_results() + [("ctrl+Home",), ("shift+Right", "shift+Right"),
                                                          ("Right",), ("Right",)]
        gtk = self.in_the_reference(steps)
        self.start_and_hear_the_way_to_the_results()
        self.hear("ctrl+Home", said=[r"^Required\s+Baud = 600"])
        for step in range(4, 7):
            self.assertSaidAsGtk(self.hear(*steps[step], said=[re.escape(s) for s in gtk[step]]),
                                 gtk[step])

    def test_the_note_of_a_refused_letter_is_said_once_as_gtk_says_its_note(self):
        to_field = ("shift+Tab", "shift+Tab")
        gtk = self.in_the_reference([to_field, ("a",)])
        self.assertTrue(any(NOTE in said for said in gtk[1]), gtk)
        self.start(EXE)
        self.hear(*to_field, said=[r"^Crystal \(Hz\)"])
        mark = self.orca.mark()
        self.assertSaidAsGtk(self.hear("a", said=[re.escape(NOTE)]), gtk[1])
        # Not again while it is up, nor as it goes, nor for the key that takes it away.
        self.hear("Right")
        self.assertEqual(sum(NOTE in said for said in self.orca.spoken(mark)), 1, self.orca.spoken(mark))

    def test_a_blank_position_of_the_field_is_heard_as_gtk_speaks_a_space(self):
        # GTK's entry has no blank positions: a space typed in it stands for one.
        self.start(REFERENCE)
        self.hear("shift+Tab", "shift+Tab")
        self.x.type("4 5")
        self.hear("Home")
        mark = self.orca.mark()
        self.hear("Right")  # onto the space
        space = self.orca.aloud(mark)[-1]
        self.stop()
        self.start(EXE)
        self.hear("shift+Tab", "shift+Tab", said=[r"^Crystal \(Hz\)"])
        self.hear("Home", said=[r"^4$"])
        mark = self.orca.mark()
        self.hear("End")  # onto the first blank position, after the digits
        self.assertEqual(self.orca.aloud(mark)[-1], space, self.orca.aloud(mark))
        self.x.key("Left")
        mark = self.orca.mark()
        self.hear("Delete", said=[r"^delete"])  # the last digit: a blank is under the caret
        self.assertEqual(self.orca.aloud(mark)[-1], space, self.orca.aloud(mark))


# Orca's flat review keys, as the keypad sends them with Num Lock off: the
# current line, the line above and the line below.
THIS_LINE, LINE_ABOVE, LINE_BELOW = "KP_Up", "KP_Home", "KP_Prior"


def words(lines):
    """The words of what Orca said for lines, one list of utterances a line."""
    return " ".join(" ".join(line) for line in lines).split()


class ReviewByPositionTest(StepsBesideGtk):
    """What Orca reviews by position (flat review, the pointer) is what the
    screen shows, as over the GTK 3 reference window; and the word moves it
    reads are the desktop's."""

    def review_down(self):
        """The current line in flat review and each line below it, as Orca reads
        them, until it reads nothing new (past the last line)."""
        lines = [self.hear(THIS_LINE)]
        while len(lines) < 12:
            line = self.hear(LINE_BELOW)
            if not line or line == lines[-1]:
                break
            lines.append(line)
        return lines

    def test_flat_review_reads_the_lines_as_drawn_blank_lines_too(self):
        heard = {}
        for program in (REFERENCE, EXE):
            if program == EXE:
                self.start_and_hear_the_way_to_the_results()
            else:
                self.start(REFERENCE)
                for keys in self.calculate_and_go_to_the_results():
                    self.hear(*keys)
            self.hear("shift+Tab", said=[r"^Crystal \(Hz\)"] if program == EXE else [])  # the field
            heard[program] = self.review_down()
            self.stop()
        ours, gtk = heard[EXE], heard[REFERENCE]
        # The lists' items are read as each window draws them (GTK's lists are
        # taller, and not every Orca reads GTK's second list): Vantorel's, the
        # selected ones and the top of the next, never one out of view. All else,
        # from the line of the baud list's first item on, as in GTK: the results'
        # lines, the blank one too, and Calculate.
        items = set(BAUDS) | {"0", "1"}
        start = lambda lines: next(i for i, line in enumerate(lines) if "600" in words([line]))
        rest = lambda lines: [w for w in words(lines[start(lines):]) if w not in items and w != "4000000"]
        self.assertEqual(rest(ours), rest(gtk), (ours, gtk))
        self.assertLessEqual({"600", "0"}, set(words(ours)) & items, ours)
        self.assertLessEqual(set(words(ours)) & items, {"600", "1200", "0", "1"}, ours)
        if ["blank"] in gtk:  # the empty line of the results, a line of its own as GTK's
            self.assertIn(["blank"], ours)

    def test_the_error_box_in_flat_review_and_under_the_pointer(self):
        review = [(THIS_LINE,), (LINE_ABOVE,), (LINE_BELOW,)]
        heard, pointed = {}, {}
        for program in (REFERENCE, EXE):
            self.x.xdotool("mousemove", 0, 0)
            self.start(program)
            self.hear("shift+Tab", "shift+Tab")
            self.hear("Delete")
            self.hear("shift+Tab", said=[rf"^{self.calculate}"] if program == EXE else [])
            self.hear("space", said=[rf"^{self.ok}"] if program == EXE else [])
            heard[program] = [self.hear(*keys) for keys in review]
            # Under the pointer: the box's message, then its button, where the bus says they are.
            box = wait_for(lambda: self.find(lambda o: o.getRole() == pyatspi.ROLE_ALERT), "the box on the bus")
            parts = [wait_for(lambda: pyatspi.findDescendant(box, lambda o: MESSAGE in o.name), "the message"),
                     wait_for(lambda: pyatspi.findDescendant(box, lambda o: o.name == "OK"), "the button")]
            pointed[program] = []
            for part in parts:
                extents = part.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                pointed[program].append(self.rest_on((extents.x + extents.width // 2,
                                                      extents.y + extents.height // 2)))
            self.hear("Return")
            self.stop()
        # Flat review: OK, the message, OK, as in GTK's box.
        for ours, theirs in zip(heard[EXE], heard[REFERENCE]):
            self.assertSaidAsGtk(ours, theirs)
        # The pointer reads the box, if anything (GTK's is silent), never the window behind it.
        behind = ["Vantorel for PIC", "Baud Rate", "BRGH", "Crystal", "Calculate", "Results", "List"]
        for said, part in zip(pointed[EXE], (MESSAGE, "OK")):
            self.assertFalse([s for s in said if any(name in s for name in behind)], pointed)
            self.assertFalse(set(BAUDS) & set(words([said])), pointed)
            if said:  # the part, or a word of it (Orca 48 reads a word where it read a line level with it)
                self.assertTrue(any(set(re.findall(r"\w+", s)) & set(re.findall(r"\w+", part)) for s in said), pointed)

    def test_word_moves_stop_at_word_ends_as_in_gtk(self):
        steps = self.calculate_and_go_to_the_results() + [("ctrl+Home",)] + [("ctrl+Right",)] * 5 + [
            ("ctrl+Left",), ("ctrl+Left",), ("ctrl+Home",), ("ctrl+shift+Right", "ctrl+shift+Right"),
            ("Insert+shift+Up",), ("shift+Tab",), ("Home",), ("ctrl+Right",), ("ctrl+Left",)]
        gtk = self.in_the_reference(steps)
        self.start_and_hear_the_way_to_the_results()
        for step in range(3, len(steps)):
            if steps[step] == ("shift+Tab",):  # to the field, named as the module's docstring says
                self.hear(*steps[step], said=[r"^Crystal \(Hz\)"])
                continue
            self.assertSaidAsGtk(self.hear(*steps[step], said=[re.escape(s) for s in gtk[step]]), gtk[step])


class MouseReviewTest(StepsBesideGtk):
    """Orca's mouse review: the pointer resting on the results' lines reads
    each, as over the GTK 3 reference window's."""

    def button_point(self):
        """The middle of the Calculate button, from the program's own extents."""
        button = wait_for(lambda: self.find(lambda o: o.name == "Calculate" and "button" in o.getRoleName()),
                          "the Calculate button on the bus")
        box = button.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return box.x + box.width // 2, box.y + box.height // 2

    def reference_lines(self):
        """Where the reference's results lines are: from GTK's own extents."""
        def find():
            found = self.find(lambda o: o.getRoleName() == "text" and o.name == "Results")
            if found is not None:
                text = found.queryText()
                lines = text.getText(0, -1).split("\n")
                starts = [sum(len(line) + 1 for line in lines[:i]) for i in range(len(lines) - 1)]
                points = []
                for start in starts:
                    x, y, width, height = text.getCharacterExtents(start, pyatspi.DESKTOP_COORDS)
                    points.append((x + 2 * width, y + height // 2))
                return points
            return None
        return wait_for(find, "the reference's results on the bus")

    def our_lines(self):
        """Where Vantorel's results lines are: the rows of text on screen."""
        shot = os.path.join(SCREENSHOTS, "orca-mouse-review.png")
        self.x.screenshot(shot, self.app.window)
        left, top, width, height = MEMO
        rows = screen.pixels(shot, left, top, width, height)
        inked = [any(screen.RED(pixel) for pixel in row) for row in rows]
        bands, start = [], None
        for y, ink in enumerate(inked + [False]):
            if ink and start is None:
                start = y
            elif not ink and start is not None:
                bands.append((start + y) // 2)
                start = None
        origin = self.x.geometry(self.app.window)
        return [(origin["x"] + left + 12, origin["y"] + top + band) for band in bands]

    def test_the_lines_under_the_pointer_are_read(self):
        heard = {}
        for program, lines in ((REFERENCE, self.reference_lines), (EXE, self.our_lines)):
            self.x.xdotool("mousemove", 0, 0)
            self.start(program)
            self.hear("Tab", "Tab")
            self.hear("space")
            self.hear("Tab", "Tab")
            points = lines()
            self.assertGreaterEqual(len(points), 3, points)
            # First on the button: Orca 48 reads a word, not the line, where the
            # pointer comes to rest level with the line it read last, even one
            # of a window that has gone; each window starts from its own button.
            self.rest_on(self.button_point())
            heard[program] = [self.rest_on(point) for point in points[:3]]
            self.stop()
        for ours, theirs in zip(heard[EXE], heard[REFERENCE]):
            self.assertEqual(ours, theirs, heard)
        self.assertEqual(heard[EXE][1][-1].strip(), "Generated Baud = 600.9615")
        self.assertEqual(heard[EXE][2][-1].strip(), "Error = 0.1603 %")


if __name__ == "__main__":
    unittest.main(verbosity=2)
