"""Pastes a user makes by mistake, of any size, and text of any length: the
program lives, the crystal field judges the whole text, the results area takes a
paste whole or refuses it with a beep, draws lines of any length, and what it
holds can always be copied out again."""

import os
import re
import resource
import subprocess
import tempfile
import time
import unittest

from xsession import EMULATED, EMULATED_ADDRESS_SPACE, SLOWER, Program, SessionTestCase, line, wait_for

from main_window_layout import EXE, FIELD_START, MEMO, RESULTS, SCREENSHOTS, TITLE
from screen import RED, pixels, runs
from main_window_driver import MainWindowDriver

INCR_OWNER = os.environ.get("X_INCR_OWNER", "x_incr_owner")
LIMIT = 1 << 20  # the results area's limit, in bytes
TRANSFER_LIMIT = 5  # seconds a transfer may take before its headway counts


class LargePasteTest(MainWindowDriver, SessionTestCase):
    def setUp(self):
        self.app = Program(self.x, [EXE], TITLE)
        self.owner = None
        self.scratch = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.drop_owner()
        self.assertTrue(self.app.alive(), "the program died")
        self.app.stop()
        self.scratch.cleanup()

    def drop_owner(self):
        if self.owner:
            self.owner.kill()
            self.owner.wait()
            self.owner.stdout.close()
            self.owner.stderr.close()
            self.owner = None

    def own(self, data, selection, owner, stall=False):
        """Offers data as the clipboard or primary selection, from xclip or from
        the ICCCM-exact incremental owner."""
        self.drop_owner()
        path = os.path.join(self.scratch.name, "selection")
        with open(path, "wb") as file:
            file.write(data)
        if owner == "xclip":
            self.owner = self.x.run(["xclip", "-quiet", "-selection", selection, "-i", path])
            wait_for(lambda: subprocess.run(["xclip", "-selection", selection, "-o"], env=self.x.env,
                                            capture_output=True).stdout[:16] == data[:16], "xclip to own it")
        else:
            self.owner = self.x.run([INCR_OWNER, selection, path] + (["--stall"] if stall else []))
            self.assertEqual(line(self.owner), b"ready")

    def paste(self, point, how):
        self.x.click(self.app.window, *point)
        if how == "ctrl+v":
            self.x.key("ctrl+a", "ctrl+v")
        else:
            self.x.click(self.app.window, *point, button=2)

    def crystal(self):
        """The field's nine positions: a copy holds the digits, without the blanks after them."""
        self.drop_owner()
        self.x.click(self.app.window, *FIELD_START)
        return self.x.copy_with("ctrl+a", "ctrl+c").ljust(9)

    def memo_text(self):
        """The results area's whole text. A marker typed at the end makes even an
        empty area copy something; a full one refuses the marker and copies as it is."""
        self.drop_owner()
        self.x.click(self.app.window, *RESULTS)
        self.x.key("ctrl+End")
        self.x.type("#")
        text = self.x.copy_with("ctrl+a", "ctrl+c")
        if text.endswith("#"):
            self.x.key("ctrl+End", "BackSpace")
            return text[:-1]
        return text

    def test_pastes_of_any_size_into_the_field_and_the_results(self):
        for size in (1 << 20, 10 << 20):
            for owner in ("xclip", "incremental"):
                for how, selection in (("ctrl+v", "clipboard"), ("middle-click", "primary")):
                    with self.subTest(size=size, owner=owner, how=how):
                        data = b"7" * size
                        self.own(data, selection, owner)
                        self.paste(FIELD_START, how)
                        self.wait_until_handled(selection)
                        self.assertTrue(self.app.alive())
                        self.assertEqual(self.crystal(), "4000000  ")  # refused whole: too long
                        self.own(data, selection, owner)
                        self.paste(RESULTS, how)
                        self.wait_until_handled(selection)
                        # Whole within the limit; beyond it refused, nothing half-inserted.
                        self.assertEqual(len(self.memo_text()), size if size <= LIMIT else 0)
                        self.x.click(self.app.window, *RESULTS)
                        self.x.key("ctrl+a", "Delete")

    def test_a_full_results_area_refuses_more_and_still_copies_out(self):
        self.own(b"8" * (LIMIT - 3), "clipboard", "incremental")
        self.paste(RESULTS, "ctrl+v")
        self.wait_until_handled()
        self.x.click(self.app.window, *RESULTS)
        self.x.key("ctrl+End")
        self.x.type("abcd")  # three fit, the fourth is refused
        text = self.memo_text()
        self.assertEqual(len(text), LIMIT)
        self.assertTrue(text.endswith("8abc"), text[-8:])
        self.own(b"99", "clipboard", "xclip")
        self.x.click(self.app.window, *RESULTS)
        self.x.key("ctrl+End", "ctrl+v")
        self.wait_until_handled()
        self.assertEqual(len(self.memo_text()), LIMIT)  # the paste was refused whole

    def test_a_stalled_owner_changes_nothing(self):
        self.own(b"1" * (1 << 20), "clipboard", "incremental", stall=True)
        started = time.monotonic()
        self.paste(RESULTS, "ctrl+v")
        self.assertEqual(line(self.owner), b"incr")  # the transfer has begun
        self.wait_until_handled()  # and been given up
        self.assertEqual(len(self.memo_text()), 0)
        self.assertLess(time.monotonic() - started, TRANSFER_LIMIT + 10 * SLOWER)
        self.own(b"20000000\n", "clipboard", "xclip")
        self.paste(FIELD_START, "ctrl+v")
        self.wait_until_handled()
        self.assertEqual(self.crystal(), "20000000 ")

    @unittest.skipIf(os.environ.get("VANTOREL_SANITIZED"),
                     "the sanitizers reserve more address space than any limit leaves a program")
    @unittest.skipIf(EMULATED, EMULATED_ADDRESS_SPACE)
    def test_a_paste_that_memory_cannot_hold_is_refused_whole_with_a_message(self):
        # The program's address space is limited to what it has mapped now, and a
        # little more: too little to receive a megabyte, or to take it in.
        with open(f"/proc/{self.app.process.pid}/status") as file:
            status = file.read()
        mapped = int(re.search(r"VmSize:\s+(\d+) kB", status).group(1)) * 1024
        for spare, owner in ((512 << 10, "xclip"), (512 << 10, "incremental"), (3 << 20, "xclip"),
                             (3 << 20, "incremental")):
            with self.subTest(spare=spare, owner=owner):
                resource.prlimit(self.app.process.pid, resource.RLIMIT_AS, (mapped + spare, resource.RLIM_INFINITY))
                self.own(b"7" * 1_000_000, "clipboard", owner)
                self.paste(RESULTS, "ctrl+v")
                box = self.x.wait_window("^Vantorel$", "the error box")
                self.drop_owner()  # an incremental owner that goes midway would hold up a reader
                self.x.focus(box)
                message = self.x.copy_with("ctrl+c")
                self.assertRegex(message, r"\nThere is not enough memory to (receive|paste) .+\. Nothing was changed\.\n")
                self.x.key("Return")
                self.x.wait_no_window("^Vantorel$")
                self.assertTrue(self.app.alive(), "the program died")
                self.assertEqual(self.memo_text(), "")
        # What fits is still taken.
        self.own(b"42", "clipboard", "xclip")
        self.paste(RESULTS, "ctrl+v")
        self.wait_until_handled()
        self.assertEqual(self.memo_text(), "42")
        resource.prlimit(self.app.process.pid, resource.RLIMIT_AS, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))

    def test_single_lines_of_any_length_are_drawn(self):
        for size, name in ((300_000, "300k"), (1_000_000, "1m")):
            with self.subTest(size=size):
                self.own(b"x" * size, "clipboard", "xclip")
                self.paste(RESULTS, "ctrl+v")
                self.wait_until_handled()
                self.assertEqual(len(self.memo_text()), size)
                self.x.key("ctrl+Home")
                # The field serves a copy only after every earlier key is handled and
                # drawn (keys in a line this long take a while), and the memo loses its caret.
                self.assertEqual(self.crystal(), "4000000  ")
                shot = self.x.screenshot(os.path.join(SCREENSHOTS, f"long-line-{name}.png"), self.app.window)
                self.assertTrue(self.app.alive())
                area = pixels(shot, MEMO[0] + 4, MEMO[1] + 4, MEMO[2] - 30, MEMO[3] - 8)
                rows = [any(RED(p) for p in row) for row in area]
                self.assertGreater(runs(rows), 4, "the line is drawn, wrapped at the width")
                self.x.click(self.app.window, *RESULTS)
                self.x.key("ctrl+a", "Delete")


if __name__ == "__main__":
    unittest.main(verbosity=2)
