"""Vantorel as a screen reader meets it: the real program on Xvfb, on the
accessibility bus of a private D-Bus session (run under dbus-run-session), read
and driven through AT-SPI with pyatspi, as Orca does."""

import os
import select
import shutil
import subprocess
import tempfile
import unittest

import pyatspi

import screen
from xsession import TIMEOUT, Program, SessionTestCase, wait_for

from main_window_layout import BAUDS, CALCULATE, CRYSTAL, EXE, MEMO, RESULTS, SCREENSHOTS, TITLE

REFERENCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "gtk_reference.py")

# Role and name of every object a screen reader finds in the window. Roles are
# compared as AT-SPI's values: their names are worded differently by each
# release's at-spi ("push button" in 2.46, "button" in 2.56).
EXPECTED = [
    (pyatspi.ROLE_LABEL, "Baud Rate"), (pyatspi.ROLE_LABEL, "Crystal (Hz)"), (pyatspi.ROLE_LABEL, "BRGH"),
    (pyatspi.ROLE_LIST, "Baud Rate"), (pyatspi.ROLE_LIST, "BRGH"), (pyatspi.ROLE_PUSH_BUTTON, "Calculate"),
    (pyatspi.ROLE_ENTRY, "Crystal (Hz)"), (pyatspi.ROLE_TEXT, "Results"),
]


def extents(accessible):
    return accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)


def inside(box, outer):
    return (outer.x <= box.x and box.x + box.width <= outer.x + outer.width and outer.y <= box.y and
            box.y + box.height <= outer.y + outer.height)


def descendants(accessible):
    """Everything under an object, at every depth."""
    for child in accessible:
        yield child
        yield from descendants(child)


class AccessibilityTest(SessionTestCase):
    screen = (2048, 1536)  # room for the window at three times its size, at 288 dots per inch

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.x.private_session_bus()

    def setUp(self):
        os.environ["DISPLAY"] = self.x.display
        self.app = Program(self.x, [EXE], TITLE, {"DBUS_SESSION_BUS_ADDRESS": os.environ["DBUS_SESSION_BUS_ADDRESS"]})
        self.accessible = wait_for(self.find_application, "Vantorel on the accessibility bus")

    def tearDown(self):
        self.app.stop()

    def find_application(self):
        """The program's application object, once it answers: the registry names
        it a moment before the program serves the bus."""
        for application in pyatspi.Registry.getDesktop(0):
            if application is not None and application.get_process_id() == self.app.process.pid:
                application.clear_cache()  # what it said before it served the bus
                return application if application.childCount > 0 and application.name else None
        return None

    def frame(self):
        return next(child for child in self.accessible if child.getRole() == pyatspi.ROLE_FRAME)

    def control(self, role, name):
        return next(child for child in self.frame() if (child.getRole(), child.name) == (role, name))

    def test_every_control_has_its_role_and_a_spoken_name(self):
        frame = self.frame()
        self.assertEqual(self.accessible.getRole(), pyatspi.ROLE_APPLICATION)
        self.assertEqual(self.accessible.name, "Vantorel")
        self.assertEqual(frame.name, "Vantorel for PIC")
        self.assertEqual([(child.getRole(), child.name) for child in frame], EXPECTED)
        field = self.control(pyatspi.ROLE_ENTRY, "Crystal (Hz)")
        relations = {relation.getRelationType(): relation.getTarget(0) for relation in field.getRelationSet()}
        self.assertEqual(relations[pyatspi.RELATION_LABELLED_BY].name, "Crystal (Hz)")
        self.assertEqual([item.name for item in self.control(pyatspi.ROLE_LIST, "BRGH")], ["0", "1"])
        self.assertTrue(field.getState().contains(pyatspi.STATE_EDITABLE))
        self.assertEqual(field.queryText().getText(0, -1), "4000000  ")
        self.assertEqual(self.control(pyatspi.ROLE_PUSH_BUTTON, "Calculate").queryAction().getName(0), "click")

    def test_a_calculate_driven_through_the_bus(self):
        self.x.click(self.app.window, *CRYSTAL)
        self.x.key("ctrl+a")
        self.x.type("20000000")
        field = self.control(pyatspi.ROLE_ENTRY, "Crystal (Hz)")
        wait_for(lambda: field.queryText().getText(0, -1) == "20000000 ", "the typed crystal on the bus")
        baud, brgh = self.control(pyatspi.ROLE_LIST, "Baud Rate"), self.control(pyatspi.ROLE_LIST, "BRGH")
        baud.querySelection().selectChild(4)  # 9600
        brgh.querySelection().selectChild(1)
        self.assertEqual(baud.querySelection().getSelectedChild(0).name, "9600")
        self.assertTrue(brgh[1].getState().contains(pyatspi.STATE_SELECTED))
        self.control(pyatspi.ROLE_PUSH_BUTTON, "Calculate").queryAction().doAction(0)
        results = self.control(pyatspi.ROLE_TEXT, "Results").queryText()
        expected = "Required  Baud = 9600\nGenerated Baud = 9615.3846\nError = 0.1603 %\n\nBRGH = 129\n"
        wait_for(lambda: results.getText(0, -1) == expected, "the lines through the text interface")
        self.assertEqual(self.x.read_text_area(self.app.window, RESULTS), expected)  # what the screen holds

    def test_the_results_in_the_pieces_and_places_a_screen_reader_asks_for(self):
        self.control(pyatspi.ROLE_PUSH_BUTTON, "Calculate").queryAction().doAction(0)
        memo = self.control(pyatspi.ROLE_TEXT, "Results")
        results = memo.queryText()
        wait_for(lambda: results.getText(0, -1).endswith("BRGH = 103\n"), "the lines")
        starts = [0, 21, 47, 64, 65]  # of the five lines
        self.assertEqual([results.getTextAtOffset(start, pyatspi.TEXT_BOUNDARY_LINE_START)[0] for start in starts],
                         ["Required  Baud = 600\n", "Generated Baud = 600.9615\n", "Error = 0.1603 %\n", "\n",
                          "BRGH = 103\n"])
        self.assertEqual(results.getTextBeforeOffset(21, pyatspi.TEXT_BOUNDARY_LINE_START)[0], "Required  Baud = 600\n")
        self.assertEqual(results.getTextAfterOffset(0, pyatspi.TEXT_BOUNDARY_LINE_START)[0],
                         "Generated Baud = 600.9615\n")
        self.assertEqual(results.getTextAtOffset(40, pyatspi.TEXT_BOUNDARY_WORD_START)[0:3], ("600.9615\n", 38, 47))
        self.assertEqual(results.getTextAtOffset(0, pyatspi.TEXT_BOUNDARY_SENTENCE_END)[0], "Required  Baud = 600")
        self.assertEqual(results.caretOffset, results.characterCount)  # after the lines the program added
        # Each line is drawn below the one before, inside the area.
        area = memo.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        tops = [results.getCharacterExtents(start, pyatspi.DESKTOP_COORDS)[1] for start in starts]
        self.assertEqual(tops, sorted(set(tops)))
        self.assertTrue(all(area.y <= top < area.y + area.height for top in tops), (area, tops))
        # A selection made through the bus is the area's own: the keyboard copies it.
        memo.queryComponent().grabFocus()
        results.setSelection(0, 0, 8)
        self.assertEqual(results.getSelection(0), (0, 8))
        self.assertEqual(self.x.copy_with("ctrl+c"), "Required")

    def test_the_error_box_is_an_alert_with_the_message(self):
        self.control(pyatspi.ROLE_ENTRY, "Crystal (Hz)").queryEditableText().setTextContents("")
        self.control(pyatspi.ROLE_PUSH_BUTTON, "Calculate").queryAction().doAction(0)
        alert = wait_for(lambda: next((c for c in self.accessible if c.getRole() == pyatspi.ROLE_ALERT), None),
                         "the alert")
        self.assertEqual(alert.name, "Vantorel")
        self.assertEqual([(child.getRole(), child.name) for child in alert],
                         [(pyatspi.ROLE_LABEL, "'' is not a valid integer value."), (pyatspi.ROLE_PUSH_BUTTON, "OK")])
        button = next(child for child in alert if child.getRole() == pyatspi.ROLE_PUSH_BUTTON)
        button.queryAction().doAction(0)
        self.x.wait_no_window("^Vantorel$")
        wait_for(lambda: not any(child.getRole() == pyatspi.ROLE_ALERT for child in self.accessible), "the alert to go")

    def test_what_says_it_is_showing_is_drawn_inside_its_window_and_parent_at_every_scale(self):
        baud_picks, brgh_picks = [0, 1, 4, 10], [1, 0, 1, 0]
        self.addCleanup(self.set_dpi, 96)  # as the other tests have it
        for dpi in (96, 144, 192, 288):
            with self.subTest(dpi=dpi):
                self.restart_at(dpi)
                frame = self.frame()
                self.assertAlmostEqual(extents(frame).width, 577 * dpi // 96, delta=2)  # scaled
                baud, brgh = self.control(pyatspi.ROLE_LIST, "Baud Rate"), self.control(pyatspi.ROLE_LIST, "BRGH")
                for baud_pick, brgh_pick in zip(baud_picks, brgh_picks):
                    baud.querySelection().selectChild(baud_pick)
                    brgh.querySelection().selectChild(brgh_pick)
                    self.assertDrawnInside(frame)
                    for items, pick, names in ((baud, baud_pick, BAUDS), (brgh, brgh_pick, ["0", "1"])):
                        shown = [i for i in range(items.childCount)
                                 if items[i].getState().contains(pyatspi.STATE_SHOWING)]
                        # The items in view: a run from the first item drawn, the
                        # selected one among them; the others keep their names.
                        self.assertIn(pick, shown, (dpi, items.name))
                        self.assertEqual(shown, list(range(shown[0], shown[-1] + 1)), (dpi, items.name))
                        self.assertLessEqual(len(shown), 2, (dpi, items.name))  # one row and a sliver of the next
                        self.assertLessEqual(extents(items[shown[0]]).y - extents(items).y, 3 * dpi // 96)
                        self.assertEqual([item.name for item in items], names)
                        # Each tells its place among them all, out of view too.
                        last = items[len(names) - 1].getAttributes()
                        self.assertLessEqual({f"posinset:{len(names)}", f"setsize:{len(names)}"}, set(last))

    def test_the_error_box_and_its_parts_are_where_its_window_is(self):
        self.control(pyatspi.ROLE_ENTRY, "Crystal (Hz)").queryEditableText().setTextContents("")
        self.control(pyatspi.ROLE_PUSH_BUTTON, "Calculate").queryAction().doAction(0)
        # From the moment it is on the bus.
        alert = wait_for(lambda: next((c for c in self.accessible if c.getRole() == pyatspi.ROLE_ALERT), None),
                         "the alert")
        window = self.x.wait_window("^Vantorel$")
        geometry = self.x.geometry(window)
        box = extents(alert)
        self.assertEqual((box.x, box.y, box.width, box.height),
                         (geometry["x"], geometry["y"], geometry["width"], geometry["height"]))
        self.assertDrawnInside(alert)
        message, ok = alert[0], alert[1]
        self.assertGreater(extents(message).width, 0)
        self.assertLess(extents(message).y + extents(message).height, extents(ok).y)  # the message above OK
        # What lies under a point of the box is the box's, as the pointer's review asks.
        for part in (message, ok):
            middle = extents(part)
            found = alert.queryComponent().getAccessibleAtPoint(middle.x + middle.width // 2,
                                                                middle.y + middle.height // 2, pyatspi.DESKTOP_COORDS)
            self.assertEqual(found.name, part.name)
        ok.queryAction().doAction(0)
        self.x.wait_no_window("^Vantorel$")

    def set_dpi(self, dpi):
        """The desktop's resolution setting, as a desktop session merges it."""
        subprocess.run(["xrdb", "-nocpp", "-merge"], input=f"Xft.dpi:\t{dpi}\n".encode(), env=self.x.env, check=True,
                       timeout=TIMEOUT)

    def restart_at(self, dpi):
        """The program started afresh under resolution dpi."""
        self.app.stop()
        self.set_dpi(dpi)
        self.setUp()

    def assertDrawnInside(self, window):
        """Every object under window that says it is showing and visible lies
        inside the window and inside its parent; what does not has no place on
        screen."""
        for accessible in descendants(window):
            states = accessible.getState()
            box = extents(accessible)
            if states.contains(pyatspi.STATE_SHOWING):
                self.assertTrue(states.contains(pyatspi.STATE_VISIBLE), accessible.name)
                self.assertTrue(box.width > 0 and box.height > 0, (accessible.name, box))
                for outer in (window, accessible.parent):
                    self.assertTrue(inside(box, extents(outer)), (accessible.name, box, outer.name, extents(outer)))
            else:
                self.assertFalse(states.contains(pyatspi.STATE_VISIBLE), accessible.name)
                self.assertEqual((box.width, box.height), (0, 0), accessible.name)

    def test_empty_edits_of_the_field_through_the_bus_change_nothing(self):
        field = self.control(pyatspi.ROLE_ENTRY, "Crystal (Hz)")
        field.queryEditableText().deleteText(3, 3)  # nothing between 3 and 3
        field.queryEditableText().insertText(2, "", 0)
        self.assertEqual(field.queryText().getText(0, -1), "4000000  ")
        field.queryEditableText().deleteText(0, 2)
        self.assertEqual(field.queryText().getText(0, -1), "  00000  ")

    def test_text_put_in_the_results_through_the_bus_keeps_their_limit(self):
        results = self.control(pyatspi.ROLE_TEXT, "Results")
        results.queryEditableText().insertText(0, "abc", 3)
        self.assertEqual(results.queryText().getText(0, -1), "abc")
        too_much = "x" * (1 << 20)  # with what is there, past the 1 MiB the area holds
        results.queryEditableText().insertText(3, too_much, len(too_much))
        self.assertEqual(results.queryText().getText(0, -1), "abc")  # refused whole
        self.assertTrue(self.app.alive())


    def popup_of(self, application):
        """A program's popup menu window while it is up, else None (also while it
        goes, its menu gone between two questions)."""
        application.clear_cache()
        for child in application:
            try:
                if child.getRole() == pyatspi.ROLE_WINDOW and child.childCount == 1 and child[0].getRole() == pyatspi.ROLE_MENU:
                    return child
            except IndexError:
                pass
        return None

    def test_the_edit_menu_is_a_popup_menu_as_gtks(self):
        # The GTK 3 reference window's, under this pyatspi's role names.
        reference = Program(self.x, [REFERENCE, "Reference"], "Reference",
                            {"DBUS_SESSION_BUS_ADDRESS": os.environ["DBUS_SESSION_BUS_ADDRESS"]})
        try:
            gtk = wait_for(lambda: next((a for a in pyatspi.Registry.getDesktop(0) if a is not None and
                                         a.get_process_id() == reference.process.pid and a.childCount), None),
                           "the reference on the bus")
            self.x.key("shift+Tab", "shift+Tab", "shift+F10")
            gtk_menu = wait_for(lambda: self.popup_of(gtk), "the reference's menu")[0]
            gtk_roles = {child.getRole() for child in gtk_menu}
            self.x.key("Escape")
        finally:
            reference.stop()
        self.x.focus(self.app.window)
        self.x.key("shift+Tab", "shift+Tab")  # the crystal field, its text selected
        wait_for(lambda: self.control(pyatspi.ROLE_ENTRY, "Crystal (Hz)").getState().contains(pyatspi.STATE_FOCUSED),
                 "the field to have the focus")
        self.x.key("shift+F10")
        window = wait_for(lambda: self.popup_of(self.accessible), "the edit menu on the bus")
        menu = window[0]
        self.assertTrue(window.getState().contains(pyatspi.STATE_ACTIVE))
        self.assertFalse(self.frame().getState().contains(pyatspi.STATE_ACTIVE))
        self.assertEqual({child.getRole() for child in menu}, gtk_roles)  # menu items and separators
        items = [child for child in menu if child.getRole() == pyatspi.ROLE_MENU_ITEM]
        self.assertEqual([item.name for item in items], ["Undo", "Cut", "Copy", "Paste", "Delete", "Select All"])
        enabled = {item.name: item.getState().contains(pyatspi.STATE_SENSITIVE) for item in items}
        self.assertEqual({name: enabled[name] for name in ("Undo", "Cut", "Copy", "Delete", "Select All")},
                         {"Undo": False, "Cut": True, "Copy": True, "Delete": True, "Select All": True})
        self.assertEqual(items[1].queryAction().getKeyBinding(0), "t;;<Control>x")
        # Opened from the keyboard, the first item that can be chosen is highlighted; the arrow moves on.
        focused = lambda: [item.name for item in items if item.getState().contains(pyatspi.STATE_FOCUSED)]
        wait_for(lambda: focused() == ["Cut"], "Cut to be highlighted")
        self.x.key("Down")
        wait_for(lambda: focused() == ["Copy"], "Copy to be highlighted")
        # Each item is drawn where the bus says, inside the menu.
        box = window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        tops = [item.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).y for item in items]
        self.assertEqual(tops, sorted(set(tops)))
        self.assertTrue(all(box.y <= top < box.y + box.height for top in tops), (box, tops))
        # Chosen through the bus, the item does what it does from the menu, and the menu goes.
        self.assertTrue(items[5].queryAction().doAction(0))
        wait_for(lambda: self.popup_of(self.accessible) is None, "the menu to go")
        field = self.control(pyatspi.ROLE_ENTRY, "Crystal (Hz)").queryText()
        # Select All selects the digits; the blanks after them are out of the
        # caret's reach, and the selection is told as reaching the field's end.
        wait_for(lambda: field.getSelection(0) == (0, len("4000000  ")), "the digits selected, as Select All does")
        self.assertTrue(self.frame().getState().contains(pyatspi.STATE_ACTIVE))

    def test_the_menus_selection_follows_the_highlight_and_nothing_is_said_on_stderr(self):
        # Opened by either key in either text control, its text selected, moved
        # in and closed: the menu's selection is its highlighted item, as in
        # GTK's menus, and whatever the bus is told is a signal the object has
        # (a terminal that started the program hears nothing).
        self.x.click(self.app.window, *CALCULATE)
        results = self.control(pyatspi.ROLE_TEXT, "Results").queryText()
        wait_for(lambda: results.characterCount > 0, "the results")
        for point, key in ((CRYSTAL, "Menu"), (RESULTS, "shift+F10"), (CRYSTAL, "shift+F10"), (RESULTS, "Menu")):
            with self.subTest(key=key, point=point):
                self.x.click(self.app.window, *point)
                self.x.key("ctrl+a", key)
                menu = wait_for(lambda: self.popup_of(self.accessible), "the edit menu on the bus")[0]
                highlighted = lambda: [child.name for child in menu if child.getState().contains(pyatspi.STATE_FOCUSED)]
                selected = lambda: (lambda s: [s.getSelectedChild(i).name for i in range(s.nSelectedChildren)])(
                    menu.querySelection())
                first = wait_for(highlighted, "an item to be highlighted")
                self.assertEqual(selected(), first)
                self.x.key("Down")
                moved = wait_for(lambda: (lambda h: h if h and h != first else None)(highlighted()), "the highlight to move")
                self.assertEqual(selected(), moved)
                self.x.key("Escape")
                wait_for(lambda: self.popup_of(self.accessible) is None, "the menu to go")
        wait_for(lambda: self.frame().getState().contains(pyatspi.STATE_ACTIVE), "the window to be active again")
        self.app.process.kill()
        _, errors = self.app.process.communicate(timeout=TIMEOUT)
        self.assertEqual(errors.decode(), "")

    def test_the_line_under_a_point_and_the_face_of_the_text(self):
        self.control(pyatspi.ROLE_PUSH_BUTTON, "Calculate").queryAction().doAction(0)
        memo = self.control(pyatspi.ROLE_TEXT, "Results")
        results = memo.queryText()
        wait_for(lambda: results.getText(0, -1).endswith("BRGH = 103\n"), "the lines")
        # The rows of text on screen, as the pointer would find them.
        shot = os.path.join(SCREENSHOTS, "accessibility-results.png")
        self.x.screenshot(shot, self.app.window)
        left, top, width, height = MEMO
        inked = [any(screen.RED(pixel) for pixel in row) for row in screen.pixels(shot, left, top, width, height)]
        rows = [y for y in range(1, len(inked)) if inked[y] and not inked[y - 1]]
        origin = self.x.geometry(self.app.window)
        lines = []
        for row in rows:
            offset = results.getOffsetAtPoint(origin["x"] + left + 12, origin["y"] + top + row + 3,
                                              pyatspi.DESKTOP_COORDS)
            lines.append(results.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_LINE_START)[0])
        self.assertEqual(lines, ["Required  Baud = 600\n", "Generated Baud = 600.9615\n", "Error = 0.1603 %\n",
                                 "BRGH = 103\n"])
        at = lambda x, y: results.getOffsetAtPoint(origin["x"] + left + x, origin["y"] + top + y, pyatspi.DESKTOP_COORDS)
        self.assertEqual(at(width - 30, rows[0] + 3), 20)  # past a line's end: its line break, as in GTK
        self.assertEqual(at(12, rows[-1] + 40), -1)  # below the text
        # A line's extents hold each of its characters.
        box = results.getRangeExtents(21, 46, pyatspi.DESKTOP_COORDS)
        for offset in (21, 45):
            x, y, w, h = results.getCharacterExtents(offset, pyatspi.DESKTOP_COORDS)
            self.assertTrue(box[0] <= x and x + w <= box[0] + box[2] and box[1] <= y and y + h <= box[1] + box[3],
                            (box, (x, y, w, h)))
        # The face of the text, as one run over it all.
        attributes, start, end = results.getAttributeRun(30, True)
        face = dict(attribute.split(":", 1) for attribute in attributes)
        self.assertEqual((start, end), (0, results.characterCount))
        self.assertEqual((face["family-name"], face["weight"], face["fg-color"], face["bg-color"]),
                         ("Liberation Sans", "400", "255,0,0", "255,255,255"))
        self.assertRegex(face["size"], r"^\d+$")


class BrokenInstallationTest(SessionTestCase):
    def test_without_its_module_the_program_runs_and_says_why(self):
        with tempfile.TemporaryDirectory() as folder:
            alone = shutil.copy(EXE, folder)  # nothing beside it: no ../lib/vantorel/
            app = Program(self.x, [alone], TITLE, {"DBUS_SESSION_BUS_ADDRESS": os.environ["DBUS_SESSION_BUS_ADDRESS"]})
            # The module is looked for after the window's first frame: wait for its line.
            select.select([app.process.stderr], [], [], TIMEOUT)
            app.process.kill()
            _, errors = app.process.communicate(timeout=TIMEOUT)
        self.assertRegex(errors.decode(), r"^Vantorel: no accessibility for screen readers: .+\n$")


if __name__ == "__main__":
    unittest.main(verbosity=2)
