"""Vantorel at the edges of small screens: at a high resolution setting the
window still fits the work area, scaled as far as it fits, with every figure
whole; and the edit menu opens wholly on screen wherever the window stands."""

import os
import re
import subprocess
import tempfile
import unittest

from xsession import TIMEOUT, Program, XSession, tools_missing, wait_for

from main_window_layout import CALCULATE, CRYSTAL, EXE, FIELD, MEMO, RESULTS, SCREENSHOTS, TITLE
from screen import RED, pixels, runs
from main_window_driver import START_LINES

PANEL = os.environ.get("X_PANEL", "x_panel")
DESIGNED = (577, 177)  # the client area at 96 dpi
START_TEXT = "\n".join(START_LINES) + "\n"


def mul_div(number, numerator, denominator):
    return (number * numerator + denominator // 2) // denominator


def cardinals(session, window, name):
    """The numbers of a CARDINAL property, or None."""
    where = ["-root"] if window == "root" else ["-id", str(window)]
    out = session.command("xprop", *where, name, check=False)
    found = re.search(r"=\s*([\d, ]+)$", out.strip())
    return [int(v) for v in found.group(1).split(",")] if found else None


def stop(process):
    process.kill()
    process.wait()
    for stream in (process.stdout, process.stderr):
        if stream:
            stream.close()


class FitToScreenTest(unittest.TestCase):
    """192 dpi asks for a window of 1154 x 354, wider than these screens."""

    @staticmethod
    def start_desktop(session, panel, screen_height):
        """Openbox and, when asked, a panel that takes a strip off the work area."""
        scratch = tempfile.mkdtemp()
        ready = os.path.join(scratch, "ready")
        peers = [session.run(["openbox", "--sm-disable", "--startup", f"touch {ready}"])]
        wait_for(lambda: os.path.exists(ready), "openbox to manage the screen")
        os.remove(ready)
        os.rmdir(scratch)
        if panel:
            peers.append(session.run([PANEL, str(panel)]))
            wait_for(lambda: (cardinals(session, "root", "_NET_WORKAREA") or [0, 0, 0, screen_height])[3] <=
                     screen_height - panel, "the panel to leave the work area")
        return peers

    def test_the_window_fits_the_work_area_at_192_dpi(self):
        self.assertEqual(tools_missing(), [])
        cases = [(1024, 768, True, 40), (800, 600, True, 40), (800, 600, False, 0)]
        for width, height, manager, panel in cases:
            with self.subTest(screen=f"{width}x{height}", window_manager=manager, panel=panel):
                session = XSession(width, height)
                peers = []
                try:
                    subprocess.run(["xrdb", "-nocpp", "-merge"], input=b"Xft.dpi:\t192\n", env=session.env,
                                   check=True, timeout=TIMEOUT)
                    if manager:
                        peers = FitToScreenTest.start_desktop(session, panel, height)
                    app = Program(session, [EXE], TITLE)
                    try:
                        self.check_fit(session, app, (width, height),
                                       f"fit-{width}x{height}-{'wm' if manager else 'bare'}.png")
                    finally:
                        app.stop()
                finally:
                    for peer in peers:
                        stop(peer)
                    session.close()

    def check_fit(self, session, app, screen, picture):
        work = cardinals(session, "root", "_NET_WORKAREA") or [0, 0, *screen]
        left, top, work_w, work_h = work[:4]
        frame = cardinals(session, app.window, "_NET_FRAME_EXTENTS") or [0, 0, 0, 0]
        geometry = session.geometry(app.window)
        # The frame with the window inside the work area.
        self.assertGreaterEqual(geometry["x"] - frame[0], left, geometry)
        self.assertGreaterEqual(geometry["y"] - frame[2], top, geometry)
        self.assertLessEqual(geometry["x"] + geometry["width"] + frame[1], left + work_w, geometry)
        self.assertLessEqual(geometry["y"] + geometry["height"] + frame[3], top + work_h, geometry)
        # Scaled alike in both directions, as far as fits: one step of resolution more would not.
        dpi = round(geometry["width"] * 96 / DESIGNED[0])
        self.assertEqual((geometry["width"], geometry["height"]),
                         (mul_div(DESIGNED[0], dpi, 96), mul_div(DESIGNED[1], dpi, 96)))
        self.assertGreater(dpi, 96)
        bigger = dpi + 2
        self.assertTrue(mul_div(DESIGNED[0], bigger, 96) + frame[0] + frame[1] > work_w or
                        mul_div(DESIGNED[1], bigger, 96) + frame[2] + frame[3] > work_h,
                        f"{dpi} dpi leaves room for more")
        scale = lambda figure: mul_div(figure, dpi, 96)
        session.click(app.window, scale(CALCULATE[0]), scale(CALCULATE[1]))
        self.assertEqual(session.read_text_area(app.window, (scale(RESULTS[0]), scale(RESULTS[1]))), START_TEXT)
        session.click(app.window, scale(CALCULATE[0]), scale(CALCULATE[1]))
        # What the screen shows: every line whole, the seven digits in the field;
        # once the read's marker is gone again (the keys that take it away are
        # handled on their own time).
        x0, y0 = geometry["x"], geometry["y"]
        memo = [scale(figure) for figure in MEMO]

        def lines_shown():
            shot = session.screenshot(os.path.join(SCREENSHOTS, picture))
            area = pixels(shot, x0 + memo[0] + 2, y0 + memo[1] + 2, memo[2] - 4 - scale(16), memo[3] - 4)
            return (shot, area) if runs([any(RED(p) for p in row) for row in area]) == 4 else None

        shot, area = wait_for(lines_shown, "the four lines of text, the marker gone")
        self.assertFalse(any(RED(row[-1]) or RED(row[-2]) for row in area), "a figure is cut at the edge")
        field = [scale(figure) for figure in FIELD]
        inner = pixels(shot, x0 + field[0] + 2, y0 + field[1] + 2, field[2] - 4, field[3] - 4)
        self.assertEqual(runs([any(RED(row[x]) for row in inner) for x in range(len(inner[0]))]), 7)


class MenuOnScreenTest(unittest.TestCase):
    """The edit menu near the screen's bottom and right edges, from the keyboard and the mouse."""

    SCREEN = (1024, 768)

    def test_the_edit_menu_is_wholly_on_screen(self):
        self.assertEqual(tools_missing(), [])
        width, height = self.SCREEN
        bottom = (300, height - DESIGNED[1] - 4)
        corner = (width - DESIGNED[0] - 2, height - DESIGNED[1] - 4)
        right_of_results = (RESULTS[0] + 100, RESULTS[1] + 50)
        # Dragged partly off the screen: the crystal field's bottom edge 10 pixels below the screen's.
        below = (300, height - (FIELD[1] + FIELD[3]) + 10)
        cases = [
            ("Menu key in the field, the window partly below the screen", below, CRYSTAL, ["Menu"]),
            ("Menu key in the results, the window partly below the screen", below, (RESULTS[0], MEMO[1] + 16),
             ["ctrl+End", "Menu"]),
            ("Menu key in the field", bottom, CRYSTAL, ["Menu"]),
            ("Shift+F10 in the field", bottom, CRYSTAL, ["shift+F10"]),
            ("right button in the field", bottom, CRYSTAL, ["button3"]),
            ("Menu key in the results", bottom, RESULTS, ["ctrl+End", "Menu"]),
            ("Shift+F10 in the results", bottom, RESULTS, ["ctrl+End", "shift+F10"]),
            ("right button in the results", bottom, RESULTS, ["button3"]),
            ("right button at the right of the results, bottom right", corner, right_of_results, ["button3"]),
        ]
        for desktop in ("no window manager", "openbox and a panel"):
            session = XSession(width, height)
            peers = FitToScreenTest.start_desktop(session, 40, height) if desktop != "no window manager" else []
            try:
                # With a panel along the bottom the field would be under it.
                self.check_menus(session, desktop,
                                 [case for case in cases if desktop == "no window manager" or case[1] != below])
            finally:
                for peer in peers:
                    stop(peer)
                session.close()

    def check_menus(self, session, desktop, cases):
        width, height = self.SCREEN
        for name, place, point, opener in cases:
            with self.subTest(name, desktop=desktop):
                app = Program(session, [EXE], TITLE)
                try:
                    # The window's bottom edge at the screen's, or at the panel.
                    work = cardinals(session, "root", "_NET_WORKAREA") or [0, 0, width, height]
                    frame = cardinals(session, app.window, "_NET_FRAME_EXTENTS") or [0, 0, 0, 0]
                    session.click(app.window, *CALCULATE)  # before the move, which may take the button off screen
                    lowest = work[1] + work[3] - frame[3] - DESIGNED[1]
                    target = place if place[1] > height - DESIGNED[1] else (place[0], min(place[1], lowest))
                    session.xdotool("windowmove", app.window, *target)
                    wait_for(lambda: abs(session.geometry(app.window)["y"] - target[1]) <= frame[2],
                             "the window to move")
                    session.click(app.window, *point)
                    before = set(session.menu_windows())
                    for step in opener:
                        if step == "button3":
                            session.click(app.window, *point, button=3)
                        else:
                            session.key(step)
                    menu = wait_for(lambda: next(iter(set(session.menu_windows()) - before), None), "the menu")
                    shown = session.geometry(menu)
                    session.screenshot(os.path.join(SCREENSHOTS, f"menu-{len(name)}.png"))
                    self.assertGreaterEqual(shown["x"], 0, shown)
                    self.assertGreaterEqual(shown["y"], 0, shown)
                    self.assertLessEqual(shown["x"] + shown["width"], width, shown)
                    self.assertLessEqual(shown["y"] + shown["height"], height, shown)
                    # Its last item, Select All, under the mouse: then Ctrl+C copies everything.
                    session.xdotool("mousemove", shown["x"] + shown["width"] // 2,
                                    shown["y"] + shown["height"] - 12)
                    session.xdotool("click", 1)
                    wait_for(lambda: menu not in session.menu_windows(), "the menu to close")
                    expected = "4000000" if point == CRYSTAL else START_TEXT
                    self.assertEqual(session.copy_with("ctrl+c"), expected)
                finally:
                    app.stop()


if __name__ == "__main__":
    unittest.main(verbosity=2)
