"""Memcheck over a scripted session of the real program: start, three
Calculates, one error box, close. No errors and no definite leaks of our own;
the suppressions name only what the toolkit's libraries keep until exit."""

import os
import re
import subprocess
import tempfile
import unittest

# Everything is several times slower under valgrind.
os.environ["GUI_TIMEOUT"] = str(6 * float(os.environ.get("GUI_TIMEOUT", "10")))

from xsession import TIMEOUT, Program, XSession, tools_missing, wait_for  # noqa: E402

from main_window_layout import BAUD_LIST, CALCULATE, CRYSTAL, EXE, RESULTS, TITLE  # noqa: E402

CLOSE_HELPER = os.environ.get("X_CLOSE_WINDOW", "x_close_window")
SUPPRESSIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "valgrind.supp")


class ValgrindTest(unittest.TestCase):
    def test_scripted_session_is_clean_under_memcheck(self):
        self.assertEqual(tools_missing(), [])
        x = XSession()
        log = tempfile.NamedTemporaryFile(suffix=".log", delete=False).name
        try:
            app = Program(x, ["valgrind", "--tool=memcheck", "--vgdb=no", "--leak-check=full", "--show-leak-kinds=definite",
                              "--errors-for-leak-kinds=definite", "--error-exitcode=99", "--num-callers=40",
                              f"--suppressions={SUPPRESSIONS}", f"--log-file={log}", EXE], TITLE)
            try:
                def results():
                    return x.read_text_area(app.window, RESULTS)

                x.click(app.window, *CALCULATE)
                wait_for(lambda: results().startswith("Required  Baud = 600\n"), "the first Calculate")
                x.click(app.window, *BAUD_LIST)
                x.key("Home", "Down", "Down", "Down", "Down")
                x.click(app.window, *CALCULATE)
                wait_for(lambda: results().startswith("Required  Baud = 9600\n"), "the second Calculate")
                x.click(app.window, *CRYSTAL)
                x.key("Home", "Right", "Delete")
                x.click(app.window, *CALCULATE)
                box = x.wait_window("^Vantorel$", "the error box")
                x.focus(box)
                x.key("Return")
                x.wait_no_window("^Vantorel$")
                x.click(app.window, *CRYSTAL)
                x.key("Home", "Right", "5")
                x.click(app.window, *CALCULATE)
                wait_for(lambda: results().startswith("Required  Baud = 9600\n"), "the third Calculate")
                subprocess.run([CLOSE_HELPER, str(app.window)], env=x.env, check=True)
                code = app.exit_code(timeout=2 * TIMEOUT)
            finally:
                app.stop()
            report = open(log).read()
            self.assertEqual(code, 0, report[-4000:])
            self.assertRegex(report, r"ERROR SUMMARY: 0 errors")
            lost = re.search(r"definitely lost: ([\d,]+) bytes", report)
            self.assertTrue(lost is None or lost.group(1) == "0", report[-4000:])
        finally:
            x.close()
            os.unlink(log)


if __name__ == "__main__":
    unittest.main(verbosity=2)
