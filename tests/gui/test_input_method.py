"""The X input method as a desktop offers it, and one that has stopped answering:
a server that XMODIFIERS names and that registered but never answers (or whose
process was stopped) is passed over within a moment, with one line on standard
error, and typing (dead keys and the Compose key too, by Xlib's own input
method) works, and goes on working once that server is gone. Judged by the
window, the field, the results area and what the program says."""

import os
import signal
import subprocess
import unittest

from xsession import SLOWER, TIMEOUT, Program, SessionTestCase

from main_window_layout import CRYSTAL, EXE, FIELD_START, RESULTS, SCREENSHOTS, TITLE

SILENT_IM = os.environ.get("X_SILENT_IM", "x_silent_im")
PASSED_OVER = 'Vantorel: passing over the input method "silent", which does not answer\n'
ANSWER_LIMIT = 0.5  # seconds a named input-method server may take to answer


class SilentInputMethodTest(SessionTestCase):
    def start_server(self, name):
        server = subprocess.Popen([SILENT_IM, name], env=self.x.env, stdout=subprocess.PIPE,
                                  stdin=subprocess.DEVNULL)
        self.addCleanup(lambda: (server.kill(), server.wait(), server.stdout.close()))
        self.assertEqual(server.stdout.readline(), b"ready\n")
        return server

    def start_program(self):
        self.x.add_keys("dead_acute", "Multi_key")
        app = Program(self.x, [EXE], TITLE, {"LANG": "C.UTF-8", "XMODIFIERS": "@im=silent"})
        self.addCleanup(app.stop)
        return app

    def type_into_both(self, app):
        """Digits at the start of the field, composed characters in the results area."""
        self.x.click(app.window, *FIELD_START)
        self.x.type("12")
        self.x.click(app.window, *RESULTS)
        self.x.key("ctrl+a", "Delete", "dead_acute", "e", "Multi_key", "equal", "e")
        self.x.type("|")
        self.x.click(app.window, *CRYSTAL)
        field = self.x.copy_with("ctrl+a", "ctrl+c")  # its digits, without the blanks after them
        return field, self.x.read_text_area(app.window, RESULTS)

    def test_a_silent_server_is_passed_over_and_typing_works_before_and_after_it_is_gone(self):
        for stopped in (False, True):
            with self.subTest(stopped=stopped):
                server = self.start_server("silent")
                if stopped:  # a live server's process stopped, as with SIGSTOP to ibus's X server
                    server.send_signal(signal.SIGSTOP)
                app = self.start_program()
                try:
                    # The input method is opened once a text control has the keyboard: the
                    # click into the field. The server is passed over within a moment.
                    self.x.click(app.window, *CRYSTAL)
                    self.assertEqual(app.said(ANSWER_LIMIT + SLOWER), PASSED_OVER)
                    self.assertEqual(self.type_into_both(app), ("1200000", "é€|"))
                    self.x.screenshot(os.path.join(SCREENSHOTS, "silent-input-method.png"), app.window)
                    # The server goes away mid-session: typing goes on, and nothing more is said.
                    server.kill()
                    server.wait()
                    self.assertEqual(self.type_into_both(app), ("1200000", "é€|"))
                    self.assertEqual(app.said(0.5), "")
                    self.assertTrue(app.alive())
                finally:
                    app.stop()


if __name__ == "__main__":
    unittest.main(verbosity=2)
