"""Vantorel as a user meets it: the real program on Xvfb, driven with real X
input, its results read back through the clipboard."""

import os
import subprocess
import tempfile
import unittest

from xsession import Program, SessionTestCase, wait_for

from main_window_driver import CLOSE_HELPER, FAILURE_LINES, START_LINES, MainWindowDriver
from main_window_layout import BAUD_LIST, BRGH_LIST, CALCULATE, CRYSTAL, EXE, MEMO, RESULTS, SCREENSHOTS, TITLE, WINDOW
from screen import pixels


class MainWindowTest(MainWindowDriver, SessionTestCase):
    def test_window_title_place_size_and_fixed_size_hints(self):
        geometry = self.x.geometry(self.app.window)
        left, top, width, height = WINDOW
        self.assertEqual((geometry["width"], geometry["height"]), (width, height))
        self.assertEqual((geometry["x"], geometry["y"]), (left, top))
        hints = self.x.property(self.app.window, "WM_NORMAL_HINTS")
        self.assertIn(f"minimum size: {width} by {height}", hints)
        self.assertIn(f"maximum size: {width} by {height}", hints)
        self.assertIn("_NET_WM_WINDOW_TYPE_DIALOG", self.x.property(self.app.window, "_NET_WM_WINDOW_TYPE"))
        self.assertIn('"Vantorel for PIC"', self.x.property(self.app.window, "WM_NAME"))

    def test_start_state_and_calculate_at_once(self):
        self.x.screenshot(os.path.join(SCREENSHOTS, "start.png"), self.app.window)
        self.assertEqual(self.results(), [])
        self.assertEqual(self.crystal_content(), "4000000  ")
        self.calculate()
        self.assertEqual(self.wait_results(START_LINES), True)
        self.click(CALCULATE)  # leave the focus on the button for the picture
        self.x.screenshot(os.path.join(SCREENSHOTS, "calculated.png"), self.app.window)

    def test_calculate_twice_shows_the_lines_once(self):
        self.calculate()
        self.calculate()
        self.wait_results(START_LINES)

    def test_typed_text_in_results_is_replaced_also_by_a_failing_calculate(self):
        self.click(RESULTS)
        self.x.type("my notes")
        self.calculate()
        self.wait_results(START_LINES)
        self.click(RESULTS)
        self.x.type("more notes")
        self.set_crystal("Right", "Delete")
        self.calculate()
        box, _ = self.error_box()
        self.dismiss(box)
        self.assertEqual(self.results(), [])

    def test_blank_first_position_reads_as_zero_hertz(self):
        self.set_crystal("Delete")
        self.assertEqual(self.crystal_content(), " 000000  ")
        self.calculate()
        self.wait_results(FAILURE_LINES)

    def test_blank_inner_position_shows_the_error_box_and_the_window_stays_usable(self):
        self.calculate()
        self.wait_results(START_LINES)
        self.set_crystal("Right", "Delete")
        self.calculate()
        box, copied = self.error_box()
        self.assertEqual(copied.splitlines(), [
            "---------------------------", "Vantorel", "---------------------------",
            "'4 00000' is not a valid integer value.", "---------------------------", "OK",
            "---------------------------"])
        self.x.screenshot(os.path.join(SCREENSHOTS, "error-box.png"))
        self.assertIn('"Vantorel"', self.x.property(box, "WM_NAME"))
        self.dismiss(box)
        self.assertEqual(self.results(), [])
        self.set_crystal("Right", "0")
        self.calculate()
        self.wait_results(START_LINES)

    def test_all_blank_field_and_every_key_that_closes_the_box(self):
        for key in ("Return", "space", "Escape"):
            with self.subTest(key=key):
                self.click(CRYSTAL)
                self.x.key("ctrl+a", "Delete")
                self.calculate()
                box, copied = self.error_box()
                self.assertIn("\n'' is not a valid integer value.\n", copied)
                self.dismiss(box, key)
                self.assertTrue(self.app.alive())

    def test_nine_digits_with_115200_and_brgh_1_is_out_of_range(self):
        self.set_crystal(*"999999999")
        self.assertEqual(self.crystal_content(), "999999999")
        self.click(BAUD_LIST)
        self.x.key("End")
        self.click(BRGH_LIST)
        self.x.key("End")
        self.calculate()
        self.wait_results(FAILURE_LINES)

    def test_tab_order_runs_baud_brgh_button_crystal_results(self):
        # The baud list has the focus at start; every step below acts on the
        # control that Tab reached, so the lines prove the order.
        self.x.focus(self.app.window)
        self.x.key("Down", "Tab", "Down", "Tab", "space")
        self.wait_results(["Required  Baud = 1200", "Generated Baud = 1201.9231", "Error = 0.1603 %", "",
                           "BRGH = 207"])
        # Round again from the baud list, then back with Shift+Tab to the button.
        self.click(BAUD_LIST)
        self.x.key("Home", "Tab", "Tab", "Tab", "Home", "2", "Tab", "x", "Tab", "Down", "shift+Tab",
                   "shift+Tab", "shift+Tab", "Return")
        # 2000000 Hz from the field, 1200 baud from the list after the wrap, BRGH still 1.
        self.wait_results(["Required  Baud = 1200", "Generated Baud = 1201.9231", "Error = 0.1603 %", "",
                           "BRGH = 103"])

    def test_field_refuses_letters_and_pastes_that_do_not_fit(self):
        self.set_crystal("a", "minus", "period")
        self.assertEqual(self.crystal_content(), "4000000  ")
        self.x.set_clipboard("12")
        self.set_crystal(*(["Right"] * 7), "ctrl+v")
        self.assertEqual(wait_for(lambda: self.crystal_content() == "400000012", "the paste"), True)
        self.x.set_clipboard("123")
        self.set_crystal(*(["Right"] * 7), "ctrl+v")
        self.x.set_clipboard("1a")
        self.set_crystal("shift+Insert")
        self.assertEqual(self.crystal_content(), "400000012")

    def test_middle_click_pastes_the_primary_selection_only_when_it_fits(self):
        field_start = (CRYSTAL[0] - 45, CRYSTAL[1])  # before the first position
        for text in ("1a", "1234567890", "12"):
            self.x.set_clipboard(text, selection="primary")
            self.x.click(self.app.window, *field_start, button=2)
        self.assertEqual(wait_for(lambda: self.crystal_content() == "1200000  ", "the middle-click paste"), True)

    def test_escape_restores_the_field_and_never_closes_the_window(self):
        self.click(CRYSTAL)
        self.x.key("Home", "9", "9", "Escape")
        self.assertEqual(self.crystal_content(), "4000000  ")
        self.click(BAUD_LIST)
        self.x.key("Escape", "Return")
        self.calculate()
        self.wait_results(START_LINES)
        self.assertTrue(self.app.alive())

    def test_comma_locale_gives_comma_decimals(self):
        self.app.stop()
        self.app = self.start({"LC_ALL": "de_DE.UTF-8"})
        self.select_baud(4)  # 9600
        self.calculate()
        self.wait_results(["Required  Baud = 9600", "Generated Baud = 8928,5714", "Error = -6,994 %", "",
                           "BRGH = 6"])

    def test_closing_the_window_ends_the_program_with_exit_code_0(self):
        self.calculate()
        self.wait_results(START_LINES)
        self.x.command(CLOSE_HELPER, str(self.app.window))
        self.assertEqual(self.app.exit_code(), 0)
        self.assertEqual(self.app.process.stderr.read(), b"")


class FallbackGlyphTest(SessionTestCase):
    def shot_of_the_start_lines(self, env, expected, name):
        app = Program(self.x, [EXE], TITLE, env)
        try:
            self.x.click(app.window, *CALCULATE)
            wait_for(lambda: expected in self.x.read_text_area(app.window, RESULTS), f"the lines with {expected!r}")
            self.x.click(app.window, *CALCULATE)
            shot = self.x.screenshot(os.path.join(SCREENSHOTS, name), app.window)
        finally:
            app.stop()
        return pixels(shot, MEMO[0] + 4, MEMO[1] + 2, MEMO[2] - 30, MEMO[3] - 4)

    def test_the_arabic_decimal_separator_is_drawn(self):
        # A locale of its own in a private folder: ps_AF writes decimals with U+066B,
        # a character the memo's face lacks.
        with tempfile.TemporaryDirectory() as locales:
            subprocess.run(["localedef", "-i", "ps_AF", "-f", "UTF-8", os.path.join(locales, "ps_AF.UTF-8")],
                           check=True, capture_output=True)
            arabic = self.shot_of_the_start_lines({"LOCPATH": locales, "LC_ALL": "ps_AF.UTF-8"},
                                                  "Generated Baud = 600\u066b9615\n", "arabic-separator.png")
        point = self.shot_of_the_start_lines({"LC_ALL": "C.UTF-8"}, "Generated Baud = 600.9615\n",
                                             "point-separator.png")
        # A small face's zeros may look like boxes too: the separators add none.
        self.assertEqual(len(hollow_boxes(arabic)), len(hollow_boxes(point)))


def hollow_boxes(area):
    """Where a face's missing-glyph box stands: a hollow rectangle of ink, as
    tall as a line of text and a few pixels wide. No character of these lines
    has that shape."""
    ink = [[p[0] - max(p[1], p[2]) > 50 for p in row] for row in area]
    height, width = len(ink), len(ink[0])
    found = []
    for top in range(height):
        for bottom in range(top + 6, min(height, top + 16)):
            for left in range(width):
                for right in range(left + 2, min(width, left + 9)):
                    if (all(ink[y][left] and ink[y][right] for y in range(top, bottom + 1))
                            and all(ink[top][x] and ink[bottom][x] for x in range(left, right + 1))
                            and not any(ink[y][x] for y in range(top + 1, bottom) for x in range(left + 1, right))):
                        found.append((left, top))
    return found


if __name__ == "__main__":
    unittest.main(verbosity=2)
