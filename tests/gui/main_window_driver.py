"""What a user does with the main window, for the test modules that start it:
the driver mixed into their test cases, and the lines Calculate writes."""

import contextlib
import os
import signal
import time

from xsession import Program, wait_for

from main_window_layout import BAUD_LIST, CALCULATE, CRYSTAL, EXE, FIELD, RESULTS, SCREENSHOTS, TITLE
from screen import HIGHLIGHT, pixels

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

    @contextlib.contextmanager
    def busy(self):
        """The program stopped meanwhile: what is sent to it then reaches it in
        one read, as on a loaded or slow machine."""
        self.app.process.send_signal(signal.SIGSTOP)
        try:
            yield
        finally:
            self.app.process.send_signal(signal.SIGCONT)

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

    def wait_until_handled(self, pasted_from="clipboard"):
        """Waits until the program has handled every earlier event, a paste's
        whole transfer included, before the owner goes or another takes the
        selection: the field's digits reach the selection the paste did not come
        from (Select All makes them the primary selection, Copy the clipboard's
        text) only once the paste is over, and asking there never makes the
        owner send its text again. The field holds digits."""
        other = "primary" if pasted_from == "clipboard" else "clipboard"
        sentinel = f"<sentinel {time.monotonic_ns()}>"
        self.x.set_clipboard(sentinel, selection=other)
        self.click(CRYSTAL)
        self.x.key("ctrl+a", *(["ctrl+c"] if other == "clipboard" else []))
        wait_for(lambda: self.x.clipboard(other) not in (None, sentinel), "the program to finish the paste")

    def unfocused_field(self, name):
        """The inside of the field in a screenshot (named name) once it shows no
        selection: as soon as a click away from it, after a selection in it, is
        handled and drawn."""
        def shown():
            shot = self.x.screenshot(os.path.join(SCREENSHOTS, name), self.app.window)
            inner = pixels(shot, FIELD[0] + 2, FIELD[1] + 2, FIELD[2] - 4, FIELD[3] - 4)
            return None if any(p == HIGHLIGHT for row in inner for p in row) else inner

        return wait_for(shown, "the field drawn without the focus")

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
