"""What a user does with the main window, for the test modules that start it:
the driver mixed into their test cases, and the lines Calculate writes."""

import os

from xsession import Program, wait_for

from main_window_layout import BAUD_LIST, CALCULATE, CRYSTAL, EXE, RESULTS, TITLE

CLOSE_HELPER = os.environ.get("X_CLOSE_WINDOW", "x_close_window")

START_LINES = ["Required  Baud = 600", "Generated Baud = 600.9615", "Error = 0.1603 %", "", "BRGH = 103"]
FAILURE_LINES = [" Error Genreating the baud rate"]


class MainWindowDriver:
    """What a user does with the window, for the test cases that start it."""

    def setUp(self):
        self.app = self.start()

    def tearDown(self):
        self.app.stop()

    def start(self, extra_env=None):
        return Program(self.x, [EXE], TITLE, extra_env)

    def click(self, point, button=1):
        self.x.click(self.app.window, *point, button=button)

    def calculate(self):
        self.click(CALCULATE)

    def results(self):
        text = self.x.read_text_area(self.app.window, RESULTS)
        return text[:-1].split("\n") if text else []

    def wait_results(self, expected):
        return wait_for(lambda: self.results() == expected, f"the results {expected}")

    def crystal_content(self):
        """The field's nine positions: a copy holds the digits, without the blanks after them."""
        self.click(CRYSTAL)
        return self.x.copy_with("ctrl+a", "ctrl+c").ljust(9)

    def set_crystal(self, *keys):
        self.click(CRYSTAL)
        self.x.key("Home", *keys)

    def select_baud(self, downs):
        self.click(BAUD_LIST)
        self.x.key("Home", *(["Down"] * downs))

    def error_box(self):
        box = self.x.wait_window("^Vantorel$", "the error box")
        self.x.focus(box)
        return box, self.x.copy_with("ctrl+c")

    def dismiss(self, box, key="Return"):
        self.x.key(key)
        self.x.wait_no_window("^Vantorel$")
