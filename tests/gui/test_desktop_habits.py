"""What users of desktop programs expect of Vantorel's controls and windows,
driven with real X input: one selection in the crystal field, trimmed pastes,
undo and the edit menu, whole result lines, list type-ahead, the error box over
the window, the icon, and the one line said without a display."""

import os
import subprocess
import tempfile
import unittest

from xsession import TIMEOUT, Program, SessionTestCase, wait_for

from main_window_layout import (BAUD, BAUD_LIST, BRGH_LIST, CALCULATE, CRYSTAL, EXE, FIELD, FIELD_START, MEMO, RESULTS,
                                 SCREENSHOTS, TITLE)
from screen import HIGHLIGHT, RED, pixels, runs
from main_window_driver import START_LINES, MainWindowDriver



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
                self.wait_until_handled()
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

    def test_keys_read_with_the_one_that_closes_the_edit_menu_reach_the_field(self):
        # A loaded machine hands over the click that opens the menu, the key that
        # closes it and the keys after it in one read.
        for keys, expected in [(["a", "6"], "6        "), (["Escape", "End", "1"], "40000001 ")]:
            with self.subTest(keys=keys):
                self.app.stop()
                self.app = self.start()
                self.x.xdotool("mousemove", "--window", self.app.window, *CRYSTAL)
                with self.busy():
                    self.x.xdotool("click", 3)
                    self.x.key(*keys)
                self.assertEqual(self.crystal_content(), expected)

    # ----- what the screen shows

    def test_nine_digits_and_whole_result_lines_are_on_screen(self):
        for content in ("999999999", "888888888", "4000000"):
            with self.subTest(content=content):
                self.click(FIELD_START)
                self.x.key("ctrl+a", "Delete")
                self.x.type(content)
                # Copied, the keys are handled; the click away then takes the field's
                # selection off the screen, and it shows its plain text.
                self.assertEqual(self.crystal_content(), content.ljust(9))
                self.click(RESULTS)
                inner = self.unfocused_field(f"crystal-{content}.png")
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


START_TEXT = "\n".join(START_LINES) + "\n"
BELOW_THE_LINES = (RESULTS[0], MEMO[1] + MEMO[3] - 12)  # a click there puts the caret after the last line


def position_x(i):
    """The boundary before position i of the crystal field, in window pixels."""
    return FIELD[0] + 5 + round(i * 8.7)


class SelectionHabitsTest(MainWindowDriver, SessionTestCase):
    """Copying, the primary selection, word keys, clicks and drags, each judged by
    what the clipboard and the primary selection hold and what the screen shows."""

    def restart(self, extra_env=None):
        self.app.stop()
        self.app = self.start(extra_env)

    def field_picture(self, name):
        shot = self.x.screenshot(os.path.join(SCREENSHOTS, name), self.app.window)
        return pixels(shot, FIELD[0] + 2, FIELD[1] + 2, FIELD[2] - 4, FIELD[3] - 4)

    def menu_area_below_field(self):
        """Where the field's edit menu opens from the keyboard: below the field, on screen."""
        geometry = self.x.geometry(self.app.window)
        return (geometry["x"] + FIELD[0], geometry["y"] + FIELD[1] + FIELD[3], 120, 100)

    def clipboard_after(self, *keys):
        """The clipboard once the keys in the field are surely handled: the field's
        Select All that follows them has become the primary selection."""
        self.x.set_clipboard("elsewhere", selection="primary")
        self.click(FIELD_START)
        self.x.key(*keys)
        self.click(FIELD_START)
        self.x.key("ctrl+a")
        wait_for(lambda: self.x.clipboard("primary") == "4000000", "the field's digits as the primary selection")
        return self.x.clipboard()

    def test_only_digits_are_copied_and_a_selection_of_blanks_copies_nothing(self):
        self.x.set_clipboard("kept")
        # Select All in an empty field selects nothing and paints nothing; nothing is copied or cut.
        self.click(FIELD_START)
        self.x.key("ctrl+a", "Delete")
        wait_for(lambda: not any(RED(p) for row in self.field_picture("empty-field.png") for p in row[8:]),
                 "the digits to go")
        # Select All, then the edit menu: once the menu is up the program has
        # handled the keys before it, and the field shows what Select All did.
        below = self.menu_area_below_field()
        before = pixels(self.x.screenshot(os.path.join(SCREENSHOTS, "empty-field-before-menu.png")), *below)
        self.x.key("ctrl+a", "shift+F10")
        wait_for(lambda: pixels(self.x.screenshot(os.path.join(SCREENSHOTS, "empty-field-menu.png")), *below)
                 != before, "the edit menu after Select All")
        field = self.field_picture("empty-field-select-all.png")
        self.x.key("Escape")
        self.assertFalse(any(p == HIGHLIGHT for row in field for p in row), "a selection over nothing")
        self.assertEqual(self.clipboard_after("ctrl+c", "ctrl+x", "ctrl+z"), "kept")
        # The blanks after the digits alone, selected with the keyboard: copied, cut, from the menu.
        self.assertEqual(self.clipboard_after("End", "shift+Right", "shift+Right", "ctrl+c", "shift+Delete"), "kept")
        self.assertEqual(self.clipboard_after("End", "shift+Right", "Menu", "c", "t", "Escape"), "kept")
        self.assertEqual(self.crystal_content(), "4000000  ")
        # The digits alone, on the clipboard and as the primary selection.
        self.click(FIELD_START)
        self.assertEqual(self.x.copy_with("ctrl+a", "ctrl+c"), "4000000")
        self.assertEqual(self.x.clipboard("primary"), "4000000")

    def test_word_keys_delete_words_in_the_results_and_runs_of_digits_in_the_field(self):
        field_cases = [
            ("Ctrl+Backspace at the end: the whole number", ["End", "ctrl+BackSpace", "type:5"], "5        "),
            ("Ctrl+Backspace after an inner blank: the last run", ["Home", "Right", "Delete", "End",
                                                                  "ctrl+BackSpace"], "4        "),
            ("Ctrl+Delete inside the number: the rest of the run", ["Home", "Right", "Right", "ctrl+Delete"],
             "40       "),
            ("Ctrl+U: all before the caret", ["Home", "Right", "Right", "Right", "ctrl+u"], "   0000  "),
        ]
        for name, steps, expected in field_cases:
            with self.subTest(name):
                self.restart()
                self.click(FIELD_START)
                for step in steps:
                    if step.startswith("type:"):
                        self.x.type(step[5:])
                    else:
                        self.x.key(step)
                self.assertEqual(self.crystal_content(), expected)
        results_cases = [
            ("Ctrl+Backspace", ["ctrl+BackSpace"], START_TEXT + "alpha "),
            ("Ctrl+Backspace twice", ["ctrl+BackSpace", "ctrl+BackSpace"], START_TEXT),
            ("Ctrl+Delete from the line's start", ["Home", "ctrl+Delete"], START_TEXT + " beta"),
            ("Ctrl+U", ["Left", "Left", "ctrl+u"], START_TEXT + "ta"),
            ("Ctrl+X with nothing selected cuts nothing", ["Home", "ctrl+x"], START_TEXT + "alpha beta"),
        ]
        for name, keys, expected in results_cases:
            with self.subTest(name):
                self.restart()
                self.click(CALCULATE)
                self.click(BELOW_THE_LINES)
                self.x.key("ctrl+End")
                self.x.type("alpha beta")
                self.x.key(*keys)
                self.assertEqual(self.x.read_text_area(self.app.window, BELOW_THE_LINES), expected)

    def test_every_selection_in_the_results_is_the_primary_selection(self):
        self.click(CALCULATE)
        self.wait_results(START_LINES)
        cases = [
            ("Ctrl+Shift+Left", ["ctrl+End", "ctrl+shift+Left"]),
            ("Ctrl+Shift+Home", ["ctrl+End", "ctrl+shift+Home"]),
            ("Shift+Up", ["ctrl+End", "shift+Up"]),
            ("Ctrl+A", ["ctrl+a"]),
        ]
        for name, keys in cases:
            with self.subTest(name):
                self.x.set_clipboard("elsewhere", selection="primary")
                self.click(BELOW_THE_LINES)
                self.x.key(*keys)
                copied = self.x.copy_with("ctrl+c")
                self.assertTrue(copied.strip(), copied)
                self.assertEqual(wait_for(lambda: self.x.clipboard("primary") == copied, "the primary selection"),
                                 True)
        # A triple click selects the line, and it is the primary selection too.
        self.x.xdotool("mousemove", "--window", self.app.window, RESULTS[0], MEMO[1] + 29)
        self.x.xdotool("click", "--repeat", 3, "--delay", 60, 1)
        wait_for(lambda: self.x.clipboard("primary") == "Generated Baud = 600.9615\n", "the line as primary")

    def test_caret_moves_leave_the_primary_selection_as_it_was(self):
        # What a program reads of the primary selection is what was selected
        # last: a move that selects nothing takes it from no other program (as
        # in GTK's text views), and leaves ours as it was, as a Delete does.
        self.click(CALCULATE)
        self.wait_results(START_LINES)
        # The key events reach the program before any later request for the
        # selection, so each answer is read once the keys are sent.
        moves = ["End", "Home", "Up", "Down", "Left", "Right", "Page_Up", "Page_Down", "ctrl+End", "ctrl+Home",
                 "ctrl+Left", "ctrl+Right", "ctrl+Up", "ctrl+Down", "alt+Left"]
        self.x.set_clipboard("elsewhere", selection="primary")
        self.click(BELOW_THE_LINES)
        for key in moves:
            with self.subTest("another program's", key=key):
                self.x.key(key)
                self.assertEqual(self.x.clipboard("primary"), "elsewhere")
        # Our own: the lines selected, deleted, new words typed and the last one selected.
        self.click(RESULTS)
        self.x.key("ctrl+a")
        wait_for(lambda: self.x.clipboard("primary") == START_TEXT, "the lines as the primary selection")
        self.x.key("Delete")
        self.x.type("hello world foo")
        for key in moves[:2]:
            with self.subTest("ours", key=key):
                self.x.key(key)
                self.assertEqual(self.x.clipboard("primary"), START_TEXT)
        self.x.key("End", "ctrl+shift+Left")
        wait_for(lambda: self.x.clipboard("primary") == "foo", "the last word as the primary selection")
        self.x.key("ctrl+z")  # an undo, which ends the selection
        self.assertEqual(self.x.clipboard("primary"), "foo")

    def test_another_programs_selection_takes_the_highlight_and_pastes_at_the_pointer(self):
        self.click(CALCULATE)
        self.wait_results(START_LINES)
        # "Baud" on the first line, selected by a double click.
        first_line = MEMO[1] + 12
        self.x.xdotool("mousemove", "--window", self.app.window, MEMO[0] + 70, first_line)
        self.x.xdotool("click", "--repeat", 2, "--delay", 60, 1)
        wait_for(lambda: self.x.clipboard("primary") == "Baud", "the word as the primary selection")
        self.x.set_clipboard("12", selection="primary")
        # The middle click on the BRGH line pastes there; the first line keeps its word.
        self.click((MEMO[0] + 8, MEMO[1] + 80), button=2)
        text = wait_for(lambda: (lambda t: t if "12" in t else None)(self.x.read_text_area(self.app.window,
                                                                                           BELOW_THE_LINES)),
                        "the paste")
        lines = text.split("\n")
        self.assertEqual(lines[:4], START_LINES[:4])
        self.assertIn("12", lines[4])
        self.assertEqual(lines[4].replace("12", "", 1), "BRGH = 103")
        # The same in the crystal field: its highlight goes, the paste lands at the pointer.
        self.click(FIELD_START)
        self.x.key("End", "shift+Left", "shift+Left")
        wait_for(lambda: self.x.clipboard("primary") == "00", "the field's selection as primary")
        self.x.set_clipboard("9", selection="primary")
        wait_for(lambda: not any(p == HIGHLIGHT for row in self.field_picture("field-primary-lost.png") for p in row),
                 "the field's highlight to go")
        self.x.type("5")  # at the caret, which stays where it was: nothing selected is replaced
        self.assertEqual(self.crystal_content(), "4000050  ")

    def test_triple_click_selects_the_field_and_drags_out_of_it_reach_its_ends(self):
        cases = [
            ("triple click", "triple", "5        "),
            ("a drag from the fourth position up out of the field", "up", "7  0000  "),
            ("a drag from the fourth position down out of the field", "down", "4 07     "),
        ]
        for name, gesture, expected in cases:
            with self.subTest(name):
                self.restart()
                self.set_crystal("Right", "Delete")  # "4 00000"
                start = (position_x(3), CRYSTAL[1])
                if gesture == "triple":
                    self.x.xdotool("mousemove", "--window", self.app.window, *CRYSTAL)
                    self.x.xdotool("click", "--repeat", 3, "--delay", 60, 1)
                    self.x.type("5")
                else:
                    self.x.xdotool("mousemove", "--window", self.app.window, *start)
                    self.x.xdotool("mousedown", 1)
                    self.x.xdotool("mousemove", "--window", self.app.window, start[0] + 2, start[1] + 2)
                    end_y = FIELD[1] - 12 if gesture == "up" else FIELD[1] + FIELD[3] + 12
                    self.x.xdotool("mousemove", "--window", self.app.window, start[0], end_y)
                    self.x.xdotool("mouseup", 1)
                    self.x.type("7")
                self.assertEqual(self.crystal_content(), expected)

    def test_a_drag_that_reaches_a_busy_program_at_once_still_selects(self):
        # A loaded machine hands the program the press, the motion and the release
        # in one read: the drag must select as if each had come on its own.
        def drag_while_busy(start, end):
            self.x.xdotool("mousemove", "--window", self.app.window, *start)
            with self.busy():
                self.x.xdotool("mousedown", 1)
                self.x.xdotool("mousemove", "--window", self.app.window, *end)
                self.x.xdotool("mouseup", 1)

        with self.subTest("the crystal field"):
            drag_while_busy((position_x(0), CRYSTAL[1]), (position_x(3), CRYSTAL[1]))
            self.x.type("7")
            self.assertEqual(self.crystal_content(), "7  0000  ")
        with self.subTest("the results"):
            self.restart()
            self.click(CALCULATE)
            self.wait_results(START_LINES)
            self.x.set_clipboard("elsewhere", selection="primary")
            first_line, second_line = MEMO[1] + 12, MEMO[1] + 29
            drag_while_busy((MEMO[0] + 70, first_line), (MEMO[0] + 70, second_line))
            selected = wait_for(lambda: (lambda t: t if t != "elsewhere" else None)(self.x.clipboard("primary")),
                                "the dragged lines as the primary selection")
            self.assertIn("= 600\nGenerated", selected)

    def test_digits_of_other_scripts_are_taken_typed_and_pasted(self):
        # A Persian desktop: fa_IR, a locale of its own in a private folder.
        locales = tempfile.TemporaryDirectory()
        self.addCleanup(locales.cleanup)
        subprocess.run(["localedef", "-i", "fa_IR", "-f", "UTF-8", os.path.join(locales.name, "fa_IR.UTF-8")],
                       check=True, capture_output=True, timeout=TIMEOUT)
        self.restart({"LOCPATH": locales.name, "LANG": "fa_IR.UTF-8"})
        self.click(FIELD_START)
        self.x.key("ctrl+a")
        # 20000000 in Persian digits, each its own key as on a Persian keyboard layout.
        self.x.add_keys("Farsi_2", "Farsi_0")
        subprocess.run(["xdotool", "type", "--delay", "15", "\u06f2\u06f0\u06f0\u06f0\u06f0\u06f0\u06f0\u06f0"],
                       env=dict(self.x.env, LANG="C.UTF-8"), check=True, timeout=TIMEOUT)
        self.assertEqual(self.crystal_content(), "20000000 ")
        self.x.set_clipboard("\u0661\u0668\u0664\u0663\u0662\u0660\u0660\n")  # Arabic-Indic 1843200
        self.click(FIELD_START)
        self.x.key("ctrl+a", "ctrl+v")
        self.assertEqual(self.crystal_content(), "1843200  ")
        self.x.set_clipboard("\uff18\uff10\uff10\uff10\uff10\uff10\uff10")  # full-width 8000000
        self.click(FIELD_START)
        self.x.key("ctrl+a", "ctrl+v")
        self.click(CALCULATE)
        # fa_IR writes decimals with a point.
        self.wait_results(["Required  Baud = 600", "Generated Baud = 600.9615", "Error = 0.1603 %", "",
                           "BRGH = 207"])


class OneRowListTest(MainWindowDriver, SessionTestCase):
    def list_picture(self, area, name):
        shot = self.x.screenshot(os.path.join(SCREENSHOTS, name), self.app.window)
        return pixels(shot, area[0] + 2, area[1] + 2, area[2] - 4 - 16, area[3] - 4)

    def test_the_wheel_moves_the_selection_of_a_one_row_list(self):
        self.x.xdotool("mousemove", "--window", self.app.window, *BAUD_LIST)
        for _ in range(3):
            self.x.xdotool("click", 5)  # a notch down
        shown = self.list_picture(BAUD, "wheel-baud.png")
        self.x.xdotool("mousemove", "--window", self.app.window, *BRGH_LIST)
        self.x.xdotool("click", 5)
        self.x.xdotool("click", 5)  # past the last item: it stays
        self.click(CALCULATE)
        self.wait_results(["Required  Baud = 4800", "Generated Baud = 4807.6923", "Error = 0.1603 %", "",
                           "BRGH = 51"])
        # What the list showed is what the arrow keys show with 4800 selected.
        self.click(BAUD_LIST)
        self.x.key("Home", "Down", "Down", "Down")
        self.assertTrue(shown == self.list_picture(BAUD, "wheel-baud-expected.png"), "the list shows another item")
        self.x.xdotool("mousemove", "--window", self.app.window, *BAUD_LIST)
        self.x.xdotool("click", 4)  # a notch up
        self.x.xdotool("mousemove", "--window", self.app.window, *BRGH_LIST)
        self.x.xdotool("click", 4)
        self.click(CALCULATE)
        self.wait_results(["Required  Baud = 2400", "Generated Baud = 2403.8462", "Error = 0.1603 %", "",
                           "BRGH = 25"])
        # The scroll bar's lower arrow: one item on, selected as well.
        self.click((BAUD[0] + BAUD[2] - 10, BAUD[1] + BAUD[3] - 7))
        self.click(CALCULATE)
        self.wait_results(["Required  Baud = 4800", "Generated Baud = 4807.6923", "Error = 0.1603 %", "",
                           "BRGH = 12"])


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
