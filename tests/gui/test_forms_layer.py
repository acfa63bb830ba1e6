"""The class library's controls on a real display, through a small test form:
tab order, list keys, the masked field, buttons, the memo, and an exception from
a handler reaching the error box with the window usable afterwards."""

import os
import unittest

from xsession import TIMEOUT, Program, SessionTestCase, wait_for

EXE = os.environ.get("FORMS_DEMO_EXE", "forms_demo")
BROKEN_EXE = os.environ.get("FORMS_DEMO_BROKEN_EXE", "forms_demo_broken")
SCREENSHOTS = os.environ.get("SCREENSHOT_DIR", "screenshots")
TITLE = "Forms demo & @test"

LIST = (60, 20)       # the top row of the list
REPORT = (190, 22)
FAIL = (190, 57)
FIELD = (190, 92)
MEMO = (320, 100)


class FormsLayerTest(SessionTestCase):
    def setUp(self):
        self.app = Program(self.x, [EXE], TITLE)

    def tearDown(self):
        self.app.stop()

    def click(self, point):
        self.x.click(self.app.window, *point)

    def memo_lines(self):
        return [line for line in self.x.read_text_area(self.app.window, MEMO).split("\n") if line]

    def wait_report(self, expected):
        return wait_for(lambda: self.memo_lines()[-1:] == [expected], f"the report {expected}")

    def error_box(self):
        box = self.x.wait_window("^Forms demo$", "the error box")
        self.x.focus(box)
        return box, self.x.copy_with("ctrl+c")

    def test_caption_is_verbatim_and_the_first_control_in_tab_order_has_the_focus(self):
        self.assertIn('"Forms demo & @test"', self.x.property(self.app.window, "WM_NAME"))
        self.x.screenshot(os.path.join(SCREENSHOTS, "forms-demo.png"), self.app.window)
        self.x.type("typed")  # the memo has TabOrder 0
        self.assertEqual(self.x.copy_with("ctrl+a", "ctrl+c"), "typed")

    def test_tab_and_shift_tab_cycle_by_tab_order(self):
        # Memo(0) -> Fail(1) -> list(2) -> field(3) -> Report(4) -> Memo(0)
        self.x.key("Tab", "space")
        box, _ = self.error_box()
        self.x.key("Return")
        self.x.wait_no_window("^Forms demo$")
        self.x.focus(self.app.window)  # the focus comes back to Fail
        self.x.key("Tab", "End", "Tab", "Home", "5", "Tab", "Return")
        self.wait_report("list=9:ten edit=[52]")
        # Reading the memo leaves the focus there.
        self.x.key("shift+Tab", "space")
        wait_for(lambda: self.memo_lines()[-2:] == ["list=9:ten edit=[52]"] * 2, "a second report")
        self.x.key("shift+Tab", "shift+Tab", "shift+Tab", "Home", "Tab", "Tab", "Return")
        self.wait_report("list=0:a@b edit=[52]")

    def test_list_keys_move_the_selection(self):
        self.click(LIST)  # selects the top row
        self.x.key("Tab", "Tab", "Return", "shift+Tab", "shift+Tab")
        self.wait_report("list=0:a@b edit=[12]")
        for key, expected in (("Down", "1:c&d"), ("Next", "5:six"), ("End", "9:ten"), ("Prior", "5:six"),
                              ("Up", "4:five"), ("Home", "0:a@b")):
            with self.subTest(key=key):
                self.x.key("shift+Tab", "shift+Tab", "shift+Tab")  # from the memo back to the list
                self.x.key(key, "Tab", "Tab", "Return")
                self.wait_report(f"list={expected} edit=[12]")

    def test_wheel_scrolls_without_selecting(self):
        self.click(LIST)
        self.x.key("Home")
        self.x.click(self.app.window, *LIST, button=5)
        self.x.click(self.app.window, *LIST, button=5)
        self.click(REPORT)
        self.wait_report("list=0:a@b edit=[12]")
        self.click(LIST)  # the top row is now the third item
        self.click(REPORT)
        self.wait_report("list=2:three edit=[12]")

    def test_masked_field_with_its_own_blank_character(self):
        self.click(FIELD)
        self.assertEqual(self.x.copy_with("ctrl+a", "ctrl+c"), "12")  # the digits, not the blanks after them
        self.x.key("End", "BackSpace", "9", "Return", "7")  # End stops after the last digit
        self.click(REPORT)
        self.wait_report("list=-1: edit=[197]")

    def test_handler_exception_reaches_the_error_box_verbatim_and_the_window_stays_usable(self):
        self.click(FAIL)
        box, copied = self.error_box()
        self.assertIn("\n100% @broken & %s%n.\n", copied)
        self.x.screenshot(os.path.join(SCREENSHOTS, "forms-demo-error.png"))
        # The box is modal: a click on the form does nothing while it is up.
        self.click(REPORT)
        self.x.key("Escape")
        self.x.wait_no_window("^Forms demo$")
        self.assertEqual(self.memo_lines(), [])
        self.click(REPORT)
        self.wait_report("list=-1: edit=[12]")
        self.x.key("Escape")
        self.assertTrue(self.app.alive())


class StartupFaultTest(SessionTestCase):
    def test_a_faulty_description_stops_start_up_with_one_message(self):
        process = self.x.run([BROKEN_EXE])
        try:
            box = self.x.wait_window("^Forms demo$", "the start-up error box")
            self.x.focus(box)
            copied = self.x.copy_with("ctrl+c")
            message = "form description, line 20, DemoForm.Bevel1.Widht: unknown property of TBevel"
            self.assertIn(f"\n{message}.\n", copied)
            self.assertEqual(self.x.windows_named(f"^{TITLE}$"), [])  # nothing half-built is shown
            self.x.key("Return")
            self.assertEqual(process.wait(timeout=TIMEOUT), 1)
            self.assertEqual(process.stderr.read().decode(), f"Forms demo: {message}\n")
        finally:
            if process.poll() is None:
                process.kill()
            process.wait()
            process.stdout.close()
            process.stderr.close()


if __name__ == "__main__":
    unittest.main(verbosity=2)
