"""The window follows the desktop's resolution setting (Xft.dpi in the display's
resource database, merged with xrdb as desktop sessions do): every figure of the
form scales, and Calculate, the nine digits and the whole result lines hold."""

import os
import subprocess
import unittest

from xsession import Program, XSession, tools_missing, wait_for

from main_window_layout import BAUD_LIST, BRGH_LIST, CALCULATE, EXE, FIELD, FIELD_START, MEMO, RESULTS, SCREENSHOTS, TITLE
from screen import RED, pixels, runs


class ScalingTest(unittest.TestCase):
    def run_at(self, dpi):
        self.assertEqual(tools_missing(), [])
        session = XSession(1600, 1200)
        try:
            subprocess.run(["xrdb", "-nocpp", "-merge"], input=f"Xft.dpi:\t{dpi}\n".encode(), env=session.env,
                           check=True, timeout=10)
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
            self.assertEqual((geometry["width"], geometry["height"]), (1154, 354))
            self.assertEqual((geometry["x"], geometry["y"]), (240, 154))
            hints = session.property(app.window, "WM_NORMAL_HINTS")
            self.assertIn("minimum size: 1154 by 354", hints)
            self.assertIn("maximum size: 1154 by 354", hints)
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


if __name__ == "__main__":
    unittest.main(verbosity=2)
