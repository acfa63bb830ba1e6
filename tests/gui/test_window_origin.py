"""The window's place on screen under a window manager that frames it without
telling it where it is (as Xwayland's under weston does: a plain configure
inside the frame, no synthetic one in root coordinates, none when the frame is
dragged): the error box opens centred over the window, and a screen reader
(AT-SPI, in the private D-Bus session this test runs in) reads on-screen
extents."""

import os
import unittest

from xsession import Program, XSession, tools_missing, wait_for

from main_window_layout import CALCULATE, EXE, FIELD, FIELD_START, TITLE

WINDOW_MANAGER = os.environ.get("X_REPARENTING_WM", "x_reparenting_wm")


class WindowOriginTest(unittest.TestCase):
    def setUp(self):
        self.assertEqual(tools_missing(), [])
        self.session = XSession(1024, 768)
        self.session.private_session_bus()
        self.manager = self.session.run([WINDOW_MANAGER])
        self.assertEqual(self.manager.stdout.readline().strip(), b"ready")
        bus = os.environ.get("DBUS_SESSION_BUS_ADDRESS")
        self.app = Program(self.session, [EXE], TITLE, {"DBUS_SESSION_BUS_ADDRESS": bus} if bus else None)
        self.frame = self.frame_of(self.app.window)

    def tearDown(self):
        self.app.stop()
        self.manager.kill()
        self.manager.wait()
        self.manager.stdout.close()
        self.manager.stderr.close()
        self.session.close()

    def frame_of(self, window):
        while True:
            words = self.manager.stdout.readline().split()
            if words[:2] == [b"framed", str(window).encode()]:
                return int(words[2])

    def drag_frame(self, x, y):
        """Moves the frame as a drag of its title bar does; the window hears nothing."""
        before = self.session.geometry(self.app.window)
        self.session.xdotool("windowmove", self.frame, x, y)
        wait_for(lambda: self.session.geometry(self.app.window)["x"] != before["x"], "the frame to move")

    def test_the_error_box_opens_centred_over_the_window(self):
        for name, drag in [("where it was placed", None), ("after its frame was dragged", (150, 420)),
                           ("dragged back up", (500, 60))]:
            with self.subTest(name):
                if drag:
                    self.drag_frame(*drag)
                self.session.click(self.app.window, *FIELD_START)
                self.session.key("ctrl+a", "Delete")
                self.session.click(self.app.window, *CALCULATE)
                box = self.session.wait_window("^Vantorel$", "the error box")  # shown once it is framed
                try:
                    main, shown = self.session.geometry(self.app.window), self.session.geometry(box)
                    self.assertLessEqual(abs(shown["x"] + shown["width"] / 2 - (main["x"] + main["width"] / 2)), 1,
                                         (main, shown))
                    self.assertLessEqual(abs(shown["y"] + shown["height"] / 2 - (main["y"] + main["height"] / 2)),
                                         1, (main, shown))
                finally:
                    self.session.focus(box)
                    self.session.key("Return")
                    self.session.wait_no_window("^Vantorel$")

    @unittest.skipUnless(os.environ.get("DBUS_SESSION_BUS_ADDRESS"), "needs a session bus")
    def test_a_screen_reader_reads_on_screen_extents(self):
        os.environ["DISPLAY"] = self.session.display
        import pyatspi
        self.drag_frame(150, 420)

        def application():
            for candidate in pyatspi.Registry.getDesktop(0):
                if candidate is not None and candidate.get_process_id() == self.app.process.pid:
                    candidate.clear_cache()
                    return candidate if candidate.childCount > 0 else None
            return None

        frame = next(child for child in wait_for(application, "Vantorel on the bus") if child.getRoleName() == "frame")
        field = next(child for child in frame if child.getRoleName() == "entry")
        main = self.session.geometry(self.app.window)
        extents = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        self.assertEqual((extents.x, extents.y, extents.width, extents.height),
                         (main["x"], main["y"], main["width"], main["height"]))
        extents = field.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        self.assertEqual((extents.x, extents.y), (main["x"] + FIELD[0], main["y"] + FIELD[1]))


if __name__ == "__main__":
    unittest.main(verbosity=2)
