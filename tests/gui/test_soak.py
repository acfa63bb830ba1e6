"""A soak of the real program: for a bounded time it receives random but valid X
input (keys, pastes of random clipboard text, clicks on every control) and must
stay alive. After every Calculate click the results area holds the five lines of
a calculation or the single failure line, or the error box is up with the
conversion message; the crystal field never holds anything but digits and
blanks. Reproducible from the seed it prints (SOAK_SEED)."""

import os
import random
import re
import string
import time
import unittest

from xsession import Program, XSession, tools_missing, wait_for

from main_window_layout import BAUD, BAUD_LABEL, BRGH, BUTTON, EXE, FIELD, INPUT_BEVEL, MEMO, TITLE

SECONDS = float(os.environ.get("SOAK_SECONDS", "60" if os.environ.get("CI") == "true" else "20"))

CONTROLS = {"crystal": FIELD, "baud": BAUD, "brgh": BRGH, "calculate": BUTTON, "results": MEMO,
            "label": BAUD_LABEL, "bevel": INPUT_BEVEL}
KEYS = (["Tab", "shift+Tab", "Up", "Down", "Left", "Right", "Home", "End", "Prior", "Next", "Escape", "Return",
         "space", "BackSpace", "Delete", "ctrl+a", "ctrl+c", "ctrl+v", "shift+Insert", "minus", "period",
         "plus"] + list(string.digits) + list("aqz"))

NUMBER = r"-?\d+(?:\.\d{1,4})?"
CALCULATION = re.compile(rf"Required  Baud = \d+\nGenerated Baud = {NUMBER}\nError = {NUMBER} %\n\nBRGH = \d+\n")
FAILURE = " Error Genreating the baud rate\n"
BOX_TEXT = re.compile(r"\n'[ 0-9]*' is not a valid integer value\.\n")


class SoakTest(unittest.TestCase):
    def test_random_input_keeps_the_program_alive_and_its_output_sound(self):
        missing = tools_missing()
        self.assertEqual(missing, [])
        seed = int(os.environ.get("SOAK_SEED", str(random.randrange(1 << 32))))
        print(f"soak seed {seed} ({SECONDS:.0f} s); rerun with SOAK_SEED={seed}", flush=True)
        rng = random.Random(seed)
        x = XSession()
        app = Program(x, [EXE], TITLE)
        events = calculates = boxes = field_checks = 0
        try:
            deadline = time.monotonic() + SECONDS
            while time.monotonic() < deadline:
                self.assertTrue(app.alive(), f"the program died (seed {seed})")
                box = x.windows_named("^Vantorel$")
                if box:
                    boxes += 1
                    x.focus(box[0])
                    self.assertRegex(x.copy_with("ctrl+c"), BOX_TEXT)
                    x.key(rng.choice(["Return", "space", "Escape"]))
                    x.wait_no_window("^Vantorel$")
                    x.focus(app.window)
                    events += 1
                    continue
                action = rng.random()
                if action < 0.45:
                    x.key(rng.choice(KEYS))
                elif action < 0.55:
                    x.set_clipboard("".join(rng.choice(string.digits + " x-%@&\t") for _ in range(rng.randrange(0, 12))))
                    x.key(rng.choice(["ctrl+v", "shift+Insert"]))
                elif action < 0.8:
                    name = rng.choice([c for c in CONTROLS if c != "calculate"])
                    left, top, width, height = CONTROLS[name]
                    x.click(app.window, left + rng.randrange(width), top + rng.randrange(height),
                            button=rng.choice([1, 1, 1, 2, 4, 5]))
                elif action < 0.9:
                    self.calculate_and_check(x, app)
                    calculates += 1
                else:
                    self.check_field(x, app)
                    field_checks += 1
                events += 1
        finally:
            alive = app.alive()
            app.stop()
            x.close()
        print(f"soak: {events} events, {calculates} calculates checked, {boxes} error boxes, "
              f"{field_checks} field checks", flush=True)
        self.assertTrue(alive, f"the program died (seed {seed})")

    def calculate_and_check(self, x, app):
        left, top, width, height = CONTROLS["calculate"]
        x.click(app.window, left + 5 + width // 2, top + height // 2)

        def outcome():
            if x.windows_named("^Vantorel$"):
                return "box"
            left, top, width, height = CONTROLS["results"]
            return x.read_text_area(app.window, (left + width // 2, top + height // 2)) or "<empty>"

        result = wait_for(outcome, "the outcome of Calculate")
        if result != "box":
            self.assertTrue(CALCULATION.fullmatch(result) or result == FAILURE, repr(result))

    def check_field(self, x, app):
        left, top, width, height = CONTROLS["crystal"]
        x.click(app.window, left + width // 2, top + height // 2)
        # A digit after the last one (refused when the field is full), so that the
        # copy, which holds the digits without the blanks after them, is never empty.
        x.key("End", "7")
        content = x.copy_with("ctrl+a", "ctrl+c")
        self.assertRegex(content, r"^[ 0-9]{0,8}[0-9]$")


if __name__ == "__main__":
    unittest.main(verbosity=2)
