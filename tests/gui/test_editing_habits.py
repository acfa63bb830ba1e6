"""Editing habits of other desktop programs, as a person meets them in Vantorel:
a click past the digits, Ctrl+Left and Ctrl+Right by runs of digits and by
words in the results, undo in the results area, type-ahead in the baud list,
dead keys and the Compose key.
Every case starts the program afresh and is judged by what the clipboard and
the screen show."""

import contextlib
import os
import unittest

from xsession import Program, SessionTestCase, wait_for

from main_window_layout import (BAUD, BAUD_LIST, BAUDS, BRGH_LIST, CALCULATE, CRYSTAL, EXE, FIELD, FIELD_START,
                                MEMO, RESULTS, SCREENSHOTS, TITLE)
from screen import HIGHLIGHT, RED, pixels, run_spans, runs
from main_window_driver import START_LINES, MainWindowDriver
START_TEXT = "\n".join(START_LINES) + "\n"
BELOW_THE_LINES = (RESULTS[0], MEMO[1] + MEMO[3] - 12)  # a click there puts the caret after the last line


def position_x(i):
    """The boundary before position i of the field, in window pixels."""
    return FIELD[0] + 5 + round(i * 8.7)


class EditingHabitsCase(MainWindowDriver, SessionTestCase):
    def setUp(self):
        self.app = None

    def tearDown(self):
        if self.app:
            self.app.stop()

    def restart(self):
        if self.app:
            self.app.stop()
        self.app = Program(self.x, [EXE], TITLE)

    def restart_at_the_results_start(self):
        """Started afresh, Calculate pressed, the caret at the start of its lines."""
        self.restart()
        self.click(CALCULATE)
        self.click(BELOW_THE_LINES)
        self.x.key("ctrl+Home")

    def run_steps(self, steps):
        for step in steps:
            kind, _, value = step.partition(":")
            if kind == "type":
                self.x.type(value)
            elif kind == "click":
                self.click((int(value), CRYSTAL[1]))
            elif kind == "clipboard":
                self.x.set_clipboard(value)
            elif kind == "primary":
                self.x.set_clipboard(value, selection="primary")
            elif kind == "middle":
                self.click(BELOW_THE_LINES, button=2)
            else:
                self.x.key(step)

    def shot(self, name):
        return self.x.screenshot(os.path.join(SCREENSHOTS, name), self.app.window)

    def field_digit_runs(self, name):
        """The digits the field shows, as runs of red columns, once it has lost the focus."""
        self.click(BRGH_LIST)
        inner = self.unfocused_field(name)
        return run_spans(any(RED(row[x]) for row in inner) for x in range(len(inner[0])))

    def set_crystal(self, content):
        """Types a content with blanks into the field, position by position."""
        self.click(FIELD_START)
        self.x.key("ctrl+a", "Delete", "Home")
        for character in content:
            if character == " ":
                self.x.key("Right")
            else:
                self.x.type(character)


class ClickPastTheDigitsTest(EditingHabitsCase):
    def test_a_click_after_the_digits_acts_like_end(self):
        right = FIELD[0] + FIELD[2]
        cases = [
            ("in the last pixels of the field", "4000000", right - 4, "40000005 "),
            ("one blank past the digits", "4000000", position_x(8) + 1, "40000005 "),
            ("just past the last digit", "4000000", position_x(7) + 2, "40000005 "),
            ("past the digits of a field with an inner blank", "4 00000", right - 6, "4 000005 "),
            ("between the second and third digits", "4000000", position_x(2), "4050000  "),
            ("on the left half of the first digit", "4000000", position_x(0) + 2, "5000000  "),
        ]
        for name, content, x, expected in cases:
            with self.subTest(name):
                self.restart()
                if content != "4000000":
                    self.set_crystal(content)
                self.run_steps([f"click:{x}", "type:5"])
                self.assertEqual(self.crystal_content(), expected)
                shown = self.field_digit_runs(f"click-past-digits-{len(name)}.png")
                self.assertEqual(len(shown), len(expected.replace(" ", "")), "digits on screen")
                if " " not in expected.strip():
                    # Evenly spaced: the new digit sits right after the others, not one blank further.
                    steps = [b[0] - a[0] for a, b in zip(shown, shown[1:])]
                    self.assertLessEqual(max(steps) - min(steps), 2, shown)


class WordMovesTest(EditingHabitsCase):
    def test_ctrl_arrows_jump_by_runs_of_digits_and_select_with_shift(self):
        content = "12 456 89"
        moves = [
            ("Ctrl+Right from the start: the end of the first run", ["Home", "ctrl+Right"], "120456 89"),
            ("Ctrl+Right twice: the end of the second run", ["Home", "ctrl+Right", "ctrl+Right"], "12 456089"),
            ("Ctrl+Right inside a run: its end", ["Home", "Right", "ctrl+Right"], "120456 89"),
            ("Ctrl+Left from the end: the start of the last run", ["End", "ctrl+Left"], "12 456 09"),
            ("Ctrl+Left twice", ["End", "ctrl+Left", "ctrl+Left"], "12 056 89"),
            ("Ctrl+Left at the start stays there", ["Home", "ctrl+Left"], "02 456 89"),
        ]
        for name, keys, expected in moves:
            with self.subTest(name):
                self.restart()
                self.set_crystal(content)
                self.run_steps(keys + ["type:0"])
                self.assertEqual(self.crystal_content(), expected)
                self.assertEqual(len(self.field_digit_runs("word-moves.png")), len(expected.replace(" ", "")))
        selections = [
            ("Shift+Ctrl+Right selects a run", ["Home", "ctrl+shift+Right"], "12"),
            ("twice, two runs and the blank between", ["Home", "ctrl+shift+Right", "ctrl+shift+Right"], "12 456"),
            ("Shift+Ctrl+Left from the end", ["End", "ctrl+shift+Left"], "89"),
        ]
        for name, keys, expected in selections:
            with self.subTest(name):
                self.restart()
                self.set_crystal(content)
                self.run_steps(keys)
                field = pixels(self.shot("word-selection.png"), FIELD[0] + 2, FIELD[1] + 2, FIELD[2] - 4,
                               FIELD[3] - 4)
                # The screen agrees: the selected digits on the highlight, the others still red.
                digits = len(expected.replace(" ", ""))
                highlighted = sum(1 for x in range(len(field[0])) if any(row[x] == HIGHLIGHT for row in field))
                red = [run for run in run_spans(any(RED(row[x]) for row in field) for x in range(len(field[0])))
                       if run[1] - run[0] > 1]  # not the caret, a line one pixel wide
                self.assertGreaterEqual(highlighted, 7 * digits, "the highlight spans the selected digits")
                self.assertEqual(len(red), len(content.replace(" ", "")) - digits, "digits left unselected")
                self.assertEqual(self.x.copy_with("ctrl+c"), expected)


    def test_ctrl_arrows_in_the_results_stop_at_word_ends_and_starts_as_on_the_desktop(self):
        # As in GTK's and Qt's text views: Ctrl+Right to the end of the word,
        # Ctrl+Left to its start; "=" is no word.
        moves = [
            ("Ctrl+Right: the word's end", ["ctrl+Right"], "Required|  Baud = 600"),
            ("Ctrl+Right twice", ["ctrl+Right"] * 2, "Required  Baud| = 600"),
            ("Ctrl+Right over the equals sign", ["ctrl+Right"] * 3, "Required  Baud = 600|"),
            ("Ctrl+Right on to the next line's first word", ["ctrl+Right"] * 4, "Generated|"),
            ("Ctrl+Left from the next line: the last word's start", ["Down", "ctrl+Left"], "Required  Baud = |600"),
            ("Ctrl+Left over the equals sign", ["Down", "ctrl+Left", "ctrl+Left"], "Required  |Baud = 600"),
        ]
        for name, keys, expected in moves:
            with self.subTest(name):
                self.restart_at_the_results_start()
                self.run_steps(keys + ["type:|"])
                lines = self.x.read_text_area(self.app.window, BELOW_THE_LINES).split("\n")
                self.assertIn(expected, lines[:2] + lines[1].split()[:1], lines)
        selections = [
            ("Shift+Ctrl+Right twice", ["ctrl+shift+Right"] * 2, "Required  Baud"),
            ("Shift+Ctrl+Left back over a word", ["ctrl+Right"] * 3 + ["ctrl+shift+Left"], "600"),
            ("Shift+Right goes on from a word's selection", ["ctrl+shift+Right", "shift+Right"], "Required "),
            ("Shift+Ctrl+Left undoes Shift+Ctrl+Right", ["ctrl+shift+Right"] * 2 + ["ctrl+shift+Left"], "Required  "),
        ]
        for name, keys, expected in selections:
            with self.subTest(name):
                self.restart_at_the_results_start()
                self.run_steps(keys)
                self.assertEqual(self.x.copy_with("ctrl+c"), expected)


class ResultsUndoTest(EditingHabitsCase):
    def test_undo_in_the_results_takes_back_only_what_was_typed_or_pasted(self):
        cases = [
            ("typed at the end", ["type:my note", "ctrl+z"], START_TEXT),
            ("typed on a line of its own", ["Return", "type:x", "ctrl+z"], START_TEXT),
            ("pasted with Ctrl+V", ["clipboard:pasted", "ctrl+v", "ctrl+z"], START_TEXT),
            ("pasted with the middle button", ["primary:from elsewhere", "middle", "ctrl+z"], START_TEXT),
            ("undone and undone again: typed again", ["type:my note", "ctrl+z", "ctrl+z"], START_TEXT + "my note"),
            ("nothing typed: the lines stay", ["ctrl+z"], START_TEXT),
        ]
        for name, steps, expected in cases:
            with self.subTest(name):
                self.restart()
                # Reading the area would type into it: the lines are there once the click is handled,
                # before the clicks that follow.
                self.click(CALCULATE)
                self.click(BELOW_THE_LINES)
                self.x.key("ctrl+End")
                self.run_steps(steps)
                self.wait_until_handled("primary" if "middle" in steps else "clipboard")
                area = pixels(self.shot("results-undo.png"), MEMO[0] + 2, MEMO[1] + 2, MEMO[2] - 4 - 16, MEMO[3] - 4)
                # A row of text has many red pixels; the caret, an I-beam, five at most.
                bands = runs([sum(1 for p in row if RED(p)) > 7 for row in area])
                self.assertEqual(bands, len([line for line in expected.split("\n") if line]), "lines on screen")
                self.assertEqual(self.x.read_text_area(self.app.window, BELOW_THE_LINES), expected)



class ArrowOnASelectionTest(EditingHabitsCase):
    def test_left_or_right_on_a_selection_in_the_results_ends_it_at_its_start_or_end(self):
        # As in GTK's text views and in the crystal field: the caret does not move on from there.
        cases = [
            ("Right after selecting forwards", ["shift+Right", "shift+Right", "Right"], "ReXquired"),
            ("Left after selecting backwards", ["Right"] * 4 + ["shift+Left", "shift+Left", "Left"], "ReXquired"),
            ("Right after selecting backwards", ["Right"] * 4 + ["shift+Left", "shift+Left", "Right"], "RequXired"),
            ("Left after selecting forwards", ["shift+Right", "shift+Right", "Left"], "XRequired"),
        ]
        for name, steps, expected in cases:
            with self.subTest(name):
                self.restart_at_the_results_start()
                self.run_steps(steps + ["type:X"])
                self.assertEqual(self.x.read_text_area(self.app.window, BELOW_THE_LINES).split()[0], expected)

class TypeAheadTest(EditingHabitsCase):
    def list_picture(self, name):
        shot = self.shot(name)
        return pixels(shot, BAUD[0] + 2, BAUD[1] + 2, BAUD[2] - 4 - 16, BAUD[3] - 4)

    def test_characters_typed_within_a_second_form_a_prefix(self):
        quick, slow = 15, 1300  # milliseconds from one key to the next
        cases = [
            ("57", quick, "57600"), ("19", quick, "19200"), ("11", quick, "115200"), ("9", quick, "9600"),
            ("960", quick, "9600"), ("56", quick, "56000"), ("1152", quick, "115200"),
            # The same character again and again walks the items that start with it.
            ("1", quick, "1200"), ("111", quick, "19200"), ("1111", quick, "115200"),
            ("11", slow, "14400"),
            # After a pause a new search starts: no item starts with "7".
            ("57", slow, "56000"),
        ]
        # A program too busy to read keys as they come reads them in one go: they
        # are as far apart as they were typed all the same.
        runs = [case + (False,) for case in cases] + [case + (True,) for case in cases if case[1] == slow]
        for typed, delay, expected, busy in runs:
            with self.subTest(typed=typed, delay=delay, busy=busy):
                self.restart()
                self.set_crystal("8000000")  # every baud rate in range with BRGH 0
                self.click(BAUD_LIST)
                # Each key pressed and released at once, then the pause: a key held
                # for the pause (as `key --delay` holds it, for half of it) would
                # repeat after the server's 660 ms on a slow machine.
                strokes = []
                for character in typed:
                    strokes += (["sleep", delay / 1000] if strokes else []) + ["key", "--delay", quick, character]
                with self.busy() if busy else contextlib.nullcontext():
                    self.x.xdotool(*strokes)
                shown = self.list_picture("type-ahead.png")
                self.click(CALCULATE)
                first = wait_for(lambda: self.x.read_text_area(self.app.window, RESULTS).split("\n")[0], "the lines")
                self.assertEqual(first, f"Required  Baud = {expected}")
                # What the list showed is what it shows with the item chosen by the arrow keys.
                self.click(BAUD_LIST)
                self.x.key("Home", *(["Down"] * BAUDS.index(expected)))
                self.assertTrue(shown == self.list_picture("type-ahead-expected.png"),
                                f"the list does not show {expected}")


class ComposedInputTest(EditingHabitsCase):
    """Dead keys and the Compose key, through the X input method, in a UTF-8 locale."""

    def restart_in(self, env):
        if self.app:
            self.app.stop()
        self.x.add_keys("dead_acute", "dead_caron", "Multi_key")
        self.app = Program(self.x, [EXE], TITLE, env)

    def test_composed_characters_arrive_whole_and_composed_digits_are_not_digits(self):
        self.restart_in({"LANG": "C.UTF-8"})
        cases = [(["dead_acute", "e"], "é"), (["dead_caron", "e"], "ě"), (["Multi_key", "equal", "e"], "€"),
                 (["Multi_key", "minus", "greater"], "→"), (["Multi_key", "1", "2"], "½")]
        self.click(RESULTS)
        for keys, _ in cases:
            self.x.key(*keys)
            self.x.type("|")
        self.shot("composed.png")
        self.assertEqual(self.x.read_text_area(self.app.window, RESULTS), "".join(c + "|" for _, c in cases))
        # In the field a composed fraction is no digit: refused, and the digit after it goes in.
        self.click(CRYSTAL)
        self.x.key("End", "Multi_key", "1", "2")
        self.x.type("5")
        self.assertEqual(self.crystal_content(), "40000005 ")

    def test_digits_reach_the_field_when_the_named_input_method_is_not_running(self):
        self.restart_in({"LANG": "C.UTF-8", "XMODIFIERS": "@im=absent"})
        self.click(FIELD_START)
        self.x.type("12")
        self.assertEqual(self.crystal_content(), "1200000  ")


if __name__ == "__main__":
    unittest.main(verbosity=2)
