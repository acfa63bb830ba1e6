"""What users of desktop programs expect of Vantorel's controls and windows,
driven with real X input: one selection in the crystal field, trimmed pastes,
undo and the edit menu, whole result lines, list type-ahead, the error box over
the window, the icon, and the one line said without a display."""

import os
import subprocess
import unittest

from xsession import TIMEOUT, Program, SessionTestCase, wait_for

from main_window_layout import (BAUD_LIST, BRGH_LIST, CALCULATE, CRYSTAL, EXE, FIELD, FIELD_START, MEMO, RESULTS,
                                 SCREENSHOTS, TITLE)
from screen import RED, pixels, runs
from test_main_window import START_LINES, MainWindowDriver



class DesktopHabitsTest(MainWindowDriver, SessionTestCase):
    def drag(self, start, end):
        self.x.xdotool("mousemove", "--window", self.app.window, *start)
        self.x.xdotool("mousedown", 1)
        self.x.xdotool("mousemove", "--window", self.app.window, *end)
        self.x.xdotool("mouseup", 1)

    # ----- the crystal field

    def test_what_is_typed_goes_where_the_field_shows_its_selection(self):
        # Each script starts with the field holding "4000000" and the focus on the baud list.
        position_x = lambda i: FIELD[0] + 5 + round(i * 8.7)  # digit boundaries of the field's face
        scripts = [
            ("Tab in, type, Shift+Tab and back, retype", ["Tab", "Tab", "Tab", "type:20000000", "shift+Tab", "space",
                                                          "Tab", "type:1843200"], "1843200  "),
            ("Shift+Tab from the results", ["Tab", "Tab", "Tab", "Tab", "shift+Tab", "type:8"], "8        "),
            ("Ctrl+A then a digit", ["click", "ctrl+a", "type:5"], "5        "),
            ("a click puts the caret, selects nothing", ["click", "type:9"], "9000000  "),
            ("drag over three positions", ["drag:0:3", "type:7"], "7  0000  "),
            ("double-click selects the digits", ["double", "type:3"], "3        "),
            ("Escape brings back the content, the caret stays", ["Tab", "Tab", "Tab", "type:12", "Escape", "type:7"],
             "4070000  "),
            ("End goes after the last digit", ["click", "End", "type:1"], "40000001 "),
            ("Ctrl+Z undoes the last change", ["click", "type:99", "ctrl+z"], "9000000  "),
            ("Delete acts on the selection", ["drag:1:4", "Delete"], "4   000  "),
        ]
        for name, steps, expected in scripts:
            with self.subTest(name):
                self.app.stop()
                self.app = Program(self.x, [EXE], TITLE)
                for step in steps:
                    if step == "click":
                        self.click(FIELD_START)
                    elif step == "double":
                        self.x.xdotool("mousemove", "--window", self.app.window, *CRYSTAL)
                        self.x.xdotool("click", "--repeat", 2, "--delay", 60, 1)
                    elif step.startswith("drag:"):
                        _, start, end = step.split(":")
                        self.drag((position_x(int(start)), CRYSTAL[1]), (position_x(int(end)), CRYSTAL[1]))
                    elif step.startswith("type:"):
                        self.x.type(step[5:])
                    else:
                        self.x.key(step)
                self.assertEqual(self.crystal_content(), expected)

    def test_pastes_from_a_terminal_drop_the_white_space_around_them(self):
        for text, keys, expected in [("20000000\n", ["ctrl+a", "ctrl+v"], "20000000 "),
                                     (" 8000000\r\n", ["ctrl+a", "shift+Insert"], "8000000  "),
                                     ("1 2", ["ctrl+a", "ctrl+v"], "8000000  ")]:
            with self.subTest(text=text):
                self.x.set_clipboard(text)
                self.click(FIELD_START)
                self.x.key(*keys)
                self.assertEqual(self.crystal_content(), expected)
        self.x.set_clipboard("\t12\n", selection="primary")
        self.click(FIELD_START, button=2)  # the X habit: paste where the mouse is
        self.assertEqual(wait_for(lambda: self.crystal_content() == "1200000  ", "the middle-click paste"), True)

    def test_the_edit_menu_opens_with_a_right_click_and_works_from_the_keyboard(self):
        self.click(CRYSTAL, button=3)
        self.x.key("a")  # Select &All
        self.x.type("6")
        self.assertEqual(self.crystal_content(), "6        ")
        self.click(CRYSTAL, button=3)
        self.x.key("u")  # &Undo
        self.assertEqual(self.crystal_content(), "4000000  ")
        self.click(CALCULATE)
        self.wait_results(START_LINES)
        self.click(RESULTS, button=3)
        self.x.key("a")
        self.click(RESULTS, button=3)
        self.x.screenshot(os.path.join(SCREENSHOTS, "edit-menu.png"))
        copied = self.x.copy_with("c")  # &Copy
        self.assertTrue(copied.startswith("Required  Baud = 600\n"), copied)

    # ----- what the screen shows

    def test_nine_digits_and_whole_result_lines_are_on_screen(self):
        for content in ("999999999", "888888888", "4000000"):
            with self.subTest(content=content):
                self.click(FIELD_START)
                self.x.key("ctrl+a", "Delete")
                self.x.type(content)
                self.click(RESULTS)  # the field loses the focus and shows its plain text
                shot = self.x.screenshot(os.path.join(SCREENSHOTS, f"crystal-{content}.png"), self.app.window)
                inner = pixels(shot, FIELD[0] + 2, FIELD[1] + 2, FIELD[2] - 4, FIELD[3] - 4)
                columns = [any(RED(row[x]) for row in inner) for x in range(len(inner[0]))]
                self.assertEqual(runs(columns), len(content))
                self.assertFalse(columns[-1] or columns[0], "a digit touches the field's edge")
        cases = [("20000000", 10, 1, "results-115200.png",
                  ["Required  Baud = 115200", "Generated Baud = 113636.3636", "Error = -1.3573 %", "", "BRGH = 10"]),
                 ("4000000", 4, 0, "results-9600.png",
                  ["Required  Baud = 9600", "Generated Baud = 8928.5714", "Error = -6.994 %", "", "BRGH = 6"]),
                 ("4000000", 10, 0, "results-failure.png", [" Error Genreating the baud rate"])]
        for crystal, downs, brgh, picture, lines in cases:
            with self.subTest(crystal=crystal, picture=picture):
                self.click(FIELD_START)
                self.x.key("ctrl+a", "Delete")
                self.x.type(crystal)
                self.click(BAUD_LIST)
                self.x.key("Home", *(["Down"] * downs))
                self.click(BRGH_LIST)
                self.x.key("Home", *(["Down"] * brgh))
                self.click(CALCULATE)
                self.wait_results(lines)
                self.click(CALCULATE)
                shot = self.x.screenshot(os.path.join(SCREENSHOTS, picture), self.app.window)
                area = pixels(shot, MEMO[0] + 2, MEMO[1] + 2, MEMO[2] - 4 - 16, MEMO[3] - 4)
                rows = [any(RED(p) for p in row) for row in area]
                # One band of text a line: every line whole on its row, none wrapped.
                self.assertEqual(runs(rows), len([line for line in lines if line]))
                self.assertFalse(any(RED(row[-1]) or RED(row[-2]) for row in area), "a line is cut at the edge")
                bottom = pixels(shot, MEMO[0] + 4, MEMO[1] + MEMO[3] - 10, 60, 1)[0]
                self.assertTrue(all(p == (255, 255, 255) for p in bottom), "a horizontal scroll bar")

    # ----- the lists

    def test_typed_characters_select_list_items(self):
        self.click(BAUD_LIST)
        self.x.type("9")
        self.click(CALCULATE)
        wait_for(lambda: self.results()[:1] == ["Required  Baud = 9600"], "9600 chosen by its first digit")
        self.click(BAUD_LIST)
        self.x.key("Home")
        self.x.type("1111")  # 1200, 14400, 19200, 115200
        self.click(BRGH_LIST)
        self.x.type("1")
        self.click(CALCULATE)
        self.wait_results(["Required  Baud = 115200", "Generated Baud = 125000", "Error = 8.5069 %", "",
                           "BRGH = 1"])

    # ----- the windows

    def trigger_error(self):
        self.click(FIELD_START)
        self.x.key("ctrl+a", "Delete")
        self.click(CALCULATE)
        return self.x.wait_window("^Vantorel$", "the error box")

    def test_the_error_box_opens_over_the_moved_window_and_gives_the_focus_back(self):
        self.x.xdotool("windowmove", self.app.window, 300, 420)
        wait_for(lambda: self.x.geometry(self.app.window)["x"] == 300, "the window to move")
        box = self.trigger_error()
        main, shown = self.x.geometry(self.app.window), self.x.geometry(box)
        self.assertLessEqual(abs(shown["x"] + shown["width"] / 2 - (main["x"] + main["width"] / 2)), 1)
        self.assertLessEqual(abs(shown["y"] + shown["height"] / 2 - (main["y"] + main["height"] / 2)), 1)
        self.x.focus(box)
        self.x.key("Return")
        self.x.wait_no_window("^Vantorel$")
        # No window manager here: the keyboard still reaches the button that had the focus.
        self.x.key("space")
        box = self.x.wait_window("^Vantorel$", "the box again, from Space on the button")
        self.x.focus(box)
        self.x.key("Return")

    def test_both_windows_carry_the_icon(self):
        box = self.trigger_error()
        for window in (self.app.window, box):
            icon = self.x.property(window, "_NET_WM_ICON")
            for size in ("16 x 16", "32 x 32", "48 x 48"):
                self.assertIn(f"Icon ({size})", icon)
        self.x.focus(box)
        self.x.key("Return")


class NoDisplayTest(unittest.TestCase):
    def test_without_a_display_one_line_says_so(self):
        for display, expected in [(None, "DISPLAY is not set."), ("", "DISPLAY is empty."),
                                  (":987", 'cannot open the display ":987".')]:
            with self.subTest(display=display):
                env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
                if display is not None:
                    env["DISPLAY"] = display
                result = subprocess.run([EXE], env=env, capture_output=True, text=True, timeout=TIMEOUT,
                                        stdin=subprocess.DEVNULL)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stdout, "")
                lines = result.stderr.splitlines()
                self.assertEqual(len(lines), 1, result.stderr)
                self.assertEqual(lines[0], "Vantorel needs a graphical desktop session: " + expected)


if __name__ == "__main__":
    unittest.main(verbosity=2)
