"""The window follows the desktop's resolution setting (Xft.dpi in the display's
resource database, merged with xrdb as desktop sessions do): every figure of the
form scales, and Calculate, the nine digits and the whole result lines hold."""

import os
import subprocess
import unittest

from xsession import TIMEOUT, Program, XSession, tools_missing, wait_for

from main_window_layout import (BAUD_LIST, BRGH_LIST, CALCULATE, EDIT_MENU, EXE, FIELD, FIELD_START, MEMO, RESULTS,
                                SCREENSHOTS, TITLE, WINDOW)
from screen import RED, pixels, run_spans, runs


class ScalingTest(unittest.TestCase):
    def run_at(self, dpi):
        self.assertEqual(tools_missing(), [])
        session = XSession(1600, 1200)
        try:
            subprocess.run(["xrdb", "-nocpp", "-merge"], input=f"Xft.dpi:\t{dpi}\n".encode(), env=session.env,
                           check=True, timeout=TIMEOUT)
            app = Program(session, [EXE], TITLE)
            try:
                yield session, app, lambda figure: figure * dpi // 96
            finally:
                app.stop()
        finally:
            session.close()

    def test_192_dpi_doubles_every_figure_and_still_calculates(self):
        for session, app, scale in self.run_at(192):
            geometry = session.geometry(app.window)
            left, top, width, height = WINDOW
            self.assertEqual((geometry["width"], geometry["height"]), (scale(width), scale(height)))
            self.assertEqual((geometry["x"], geometry["y"]), (left, top))  # the place is the desktop's, not scaled
            hints = session.property(app.window, "WM_NORMAL_HINTS")
            self.assertIn(f"minimum size: {scale(width)} by {scale(height)}", hints)
            self.assertIn(f"maximum size: {scale(width)} by {scale(height)}", hints)
            point = lambda x, y: (scale(x), scale(y))
            session.click(app.window, *point(*FIELD_START))
            session.key("ctrl+a", "Delete")
            session.type("999999999")
            session.click(app.window, *point(*CALCULATE))  # Calculate
            session.click(app.window, *point(*BAUD_LIST))  # the baud list
            session.key("End")
            session.click(app.window, *point(*BRGH_LIST))  # BRGH
            session.key("End")
            session.click(app.window, *point(*FIELD_START))
            session.key("ctrl+a", "Delete")
            session.type("20000000")
            session.click(app.window, *point(*CALCULATE))
            expected = "Required  Baud = 115200\nGenerated Baud = 113636.3636\nError = -1.3573 %\n\nBRGH = 10\n"
            wait_for(lambda: session.read_text_area(app.window, point(*RESULTS)) == expected, "the lines at 192 dpi")
            session.click(app.window, *point(*CALCULATE))
            shot = session.screenshot(os.path.join(SCREENSHOTS, "scaled-192dpi.png"), app.window)
            left, top, width, height = (scale(figure) for figure in FIELD)
            inner = pixels(shot, left + 2, top + 2, width - 4, height - 4)
            columns = [any(RED(row[x]) for row in inner) for x in range(len(inner[0]))]
            self.assertEqual(runs(columns), 8)  # "20000000"
            self.assertFalse(columns[-1] or columns[0])
            left, top, width, height = (scale(figure) for figure in MEMO)
            area = pixels(shot, left + 2, top + 2, width - 4 - scale(16), height - 4)
            self.assertFalse(any(RED(row[-1]) or RED(row[-2]) for row in area), "a line is cut at the edge")
            # Every line whole on its row: one band of text a line, none wrapped.
            self.assertEqual(runs([any(RED(p) for p in row) for row in area]), 4)

    def test_144_dpi_and_the_error_box(self):
        for session, app, scale in self.run_at(144):
            geometry = session.geometry(app.window)
            self.assertEqual((geometry["width"], geometry["height"]), (866, 266))
            session.click(app.window, scale(FIELD_START[0]), scale(FIELD_START[1]))
            session.key("ctrl+a", "Delete")
            session.click(app.window, scale(CALCULATE[0]), scale(CALCULATE[1]))
            box = session.wait_window("^Vantorel$", "the error box")
            self.assertGreater(session.geometry(box)["height"], 103 * 3 // 2 - 4)
            session.screenshot(os.path.join(SCREENSHOTS, "scaled-144dpi-error-box.png"))
            session.focus(box)
            session.key("Return")


class EditMenuAt288DpiTest(unittest.TestCase):
    """The edit menu at three times the designed resolution: the shortcuts stand
    apart from the labels, and each mnemonic is underlined under its letter."""

    def test_shortcuts_stand_apart_and_mnemonics_underline_their_letter(self):
        self.assertEqual(tools_missing(), [])
        session = XSession(1800, 1200)
        try:
            subprocess.run(["xrdb", "-nocpp", "-merge"], input=b"Xft.dpi:\t288\n", env=session.env, check=True,
                           timeout=TIMEOUT)
            app = Program(session, [EXE], TITLE)
            try:
                session.click(app.window, FIELD_START[0] * 3, FIELD_START[1] * 3)
                session.key("ctrl+a")  # Cut, Copy, Delete and Select All enabled
                session.set_clipboard("1")  # and Paste
                session.click(app.window, FIELD_START[0] * 3, FIELD_START[1] * 3)
                session.key("ctrl+a", "Menu")
                menu = wait_for(lambda: next(iter(session.menu_windows()), None), "the menu")
                shot = session.screenshot(os.path.join(SCREENSHOTS, "menu-288dpi.png"), menu)
                size = session.geometry(menu)
                area = pixels(shot, 0, 0, size["width"], size["height"])
            finally:
                app.stop()
        finally:
            session.close()
        # Black text on the grey menu, inside its frame, and white text on the highlight:
        # opened from the keyboard, the menu highlights its first item that can be chosen.
        ink = [[max(p) < 90 or min(p) > 235 for p in row[3:-3]] for row in area]
        # The items' bands of text, top to bottom, each with its underline; Undo is greyed
        # out and does not count, nor do the frame and the dividers, rows of ink across the menu.
        text_rows = [any(row) and sum(row) < len(row) * 0.8 for row in ink]
        bands = []
        for top, bottom in run_spans(text_rows):
            if bands and top - bands[-1][1] <= 6:
                bands[-1] = (bands[-1][0], bottom)
            else:
                bands.append((top, bottom))
        shown = [item for item in EDIT_MENU if item[0] != "Undo"]  # with all the digits selected
        self.assertEqual(len(bands), len(shown), bands)
        em = 13 * 3
        for (label, shortcut), (top, bottom) in zip(shown, bands):
            columns = run_spans(any(ink[y][x] for y in range(top, bottom)) for x in range(len(ink[0])))
            gaps = [b[0] - a[1] for a, b in zip(columns, columns[1:])]
            if shortcut:
                self.assertGreaterEqual(max(gaps), em, f"{label}: the shortcut runs into the label")
        # Cut's underline: the lowest rows of its band, under its last letter "t".
        top, bottom = bands[[label for label, _ in shown].index("Cut")]
        lowest = max(y for y in range(top, bottom) if any(ink[y]))
        underline = run_spans(ink[lowest])
        self.assertEqual(len(underline), 1, underline)
        label_columns = run_spans(any(ink[y][x] for y in range(top, lowest - 3)) for x in range(len(ink[0])))
        gaps = [b[0] - a[1] for a, b in zip(label_columns, label_columns[1:])]
        label_end = label_columns[gaps.index(max(gaps))][1]  # "Cut" ends before the widest gap
        t_start = max(run[0] for run in label_columns if run[1] <= label_end)
        self.assertGreaterEqual(underline[0][0], t_start - 2, (underline, label_columns))
        self.assertLessEqual(underline[0][1], label_end + 2, (underline, label_columns))


if __name__ == "__main__":
    unittest.main(verbosity=2)
