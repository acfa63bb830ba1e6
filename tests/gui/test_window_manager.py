"""The window hints as window managers meet them: as one reads them when the
window asks to be mapped (tests/gui/x_map_probe.cpp), and under openbox."""

import os
import tempfile
import unittest

from xsession import Program, XSession, wait_for

from main_window_layout import CALCULATE, EXE, FIELD_START, SCREENSHOTS, TITLE

MAP_PROBE = os.environ.get("X_MAP_PROBE", "x_map_probe")


class WindowManagerTest(unittest.TestCase):
    """The hints as a window manager reads them when a window asks to be mapped."""

    def test_hints_are_there_when_the_window_manager_handles_the_map(self):
        session = XSession()
        probe = session.run([MAP_PROBE])
        try:
            self.assertEqual(probe.stdout.readline().strip(), b"ready")
            app = Program(session, [EXE], TITLE)
            try:
                session.click(app.window, *FIELD_START)
                session.key("ctrl+a", "Delete")
                session.click(app.window, *CALCULATE)
                session.wait_window("^Vantorel$", "the error box")
                seen = [probe.stdout.readline().decode().split() for _ in range(2)]
            finally:
                app.stop()
        finally:
            probe.kill()
            probe.wait()
            probe.stdout.close()
            probe.stderr.close()
            session.close()
        main, box = ({field.split("=")[0]: field.split("=")[1] for field in line[1:]} for line in seen)
        for hints in (main, box):
            self.assertEqual(hints["type"], "_NET_WM_WINDOW_TYPE_DIALOG")
            self.assertEqual(hints["motif"], f"{4 | 32},{2 | 8 | 16}")  # move and close; border, title, menu
            self.assertEqual(hints["icons"], "16x16,32x32,48x48")
        self.assertEqual(main["size"], "577x177-577x177")
        width, height = box["size"].split("-")[0].split("x")
        self.assertEqual(box["size"], f"{width}x{height}-{width}x{height}")

    def test_openbox_offers_neither_maximise_nor_resize(self):
        # Openbox keeps minimise for every dialog on purpose (it lets no hint
        # remove that function), so the fixed size and the refused maximise are
        # what this real window manager makes of the hints.
        session = XSession()
        scratch = tempfile.TemporaryDirectory()
        ready = os.path.join(scratch.name, "ready")
        # Openbox names itself on the root window before its start-up is done, and
        # a window that asks to be mapped in between is never mapped; what it runs
        # with --startup runs once it manages the screen.
        manager = session.run(["openbox", "--sm-disable", "--startup", f"touch {ready}"])
        try:
            wait_for(lambda: os.path.exists(ready), "openbox to manage the screen")
            app = Program(session, [EXE], TITLE)
            try:
                session.click(app.window, *FIELD_START)
                session.key("ctrl+a", "Delete")
                session.click(app.window, *CALCULATE)
                box = session.wait_window("^Vantorel$", "the error box")
                for window in (app.window, box):
                    actions = wait_for(lambda: session.property(window, "_NET_WM_ALLOWED_ACTIONS").strip()
                                       if "_NET_WM_ACTION_CLOSE" in session.property(window, "_NET_WM_ALLOWED_ACTIONS")
                                       else None, "openbox to list the allowed actions")
                    for action in ("MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE"):
                        self.assertNotIn(f"_NET_WM_ACTION_{action}", actions)
                    self.assertIn("_NET_WM_ACTION_MOVE", actions)
                session.screenshot(os.path.join(SCREENSHOTS, "openbox.png"))
            finally:
                app.stop()
        finally:
            manager.kill()
            manager.wait()
            manager.stdout.close()
            manager.stderr.close()
            session.close()
            scratch.cleanup()


if __name__ == "__main__":
    unittest.main(verbosity=2)
