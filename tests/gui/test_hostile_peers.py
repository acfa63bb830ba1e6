"""Vantorel among careless and hostile peers on the same desktop: selection
requestors that break the rules, drags from sources that vanish, owners that
drip or stall, text that is not UTF-8, and a screen-reader client calling with
arguments out of range. Each is judged by the program being alive, its controls
holding what they held, and the screen showing it. Run under dbus-run-session:
the screen-reader cases use its bus, the others run the program without one."""

import os
import signal
import subprocess
import tempfile
import time
import unittest

import pyatspi

from xsession import SLOWER, TIMEOUT, Program, SessionTestCase, line, wait_for

from main_window_layout import BAUD_LIST, CRYSTAL, EXE, FIELD, FIELD_START, MEMO, RESULTS, SCREENSHOTS, TITLE
from screen import RED, pixels
from main_window_driver import START_LINES, MainWindowDriver

PEER = os.environ.get("X_HOSTILE_PEER", "x_hostile_peer")
INCR_OWNER = os.environ.get("X_INCR_OWNER", "x_incr_owner")
CLIPBOARD_MANAGER = os.environ.get("X_CLIPBOARD_MANAGER", "x_clipboard_manager")
REFERENCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "gtk_reference.py")
# Seconds: what a transfer may take before its headway counts, the silence
# between pieces after which it has stopped, and how long a transfer given up
# is still drained so that its owner sees the end.
TRANSFER_LIMIT = 5
STALL_LIMIT = 3
DRAIN_LIMIT = 5
HAND_OVER_LIMIT = 3  # seconds the exit waits for a clipboard manager
TARGETS_LIMIT = 0.4  # seconds the edit menu waits for the clipboard's owner to list its targets
NOT_UTF8 = b"a" * 40 + b"\xf0"
BIG = 2 ** 31 - 1


class WithoutBus(MainWindowDriver):
    def start(self, extra_env=None):
        self.x.env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        return Program(self.x, [EXE], TITLE, dict(extra_env or {}, NO_AT_BRIDGE="1"))

    def peer(self, *args):
        args = [a if isinstance(a, bytes) else str(a) for a in args]  # bytes go as they are
        result = subprocess.run([PEER, *args], env=self.x.env, capture_output=True, timeout=2 * TIMEOUT,
                                stdin=subprocess.DEVNULL)
        return result.stdout.decode("utf-8", "replace").rstrip("\n")

    def shot(self, name):
        return self.x.screenshot(os.path.join(SCREENSHOTS, f"hostile-{name}.png"), self.app.window)

    def area(self, shot, rect):
        return pixels(shot, *rect)

    def assert_alive_and_unchanged(self, results):
        self.assertTrue(self.app.alive(), "the program died")
        self.assertEqual(self.results(), results)
        self.assertEqual(self.crystal_content(), "4000000  ")

    def screen_point(self, point):
        geometry = self.x.geometry(self.app.window)
        return geometry["x"] + point[0], geometry["y"] + point[1]


class SelectionAndDragPeersTest(WithoutBus, SessionTestCase):
    def test_requestors_that_break_the_rules_get_an_answer_or_a_refusal(self):
        self.calculate()
        self.wait_results(START_LINES)
        self.click(FIELD_START)
        self.x.key("ctrl+a", "ctrl+c")
        held = "4000000"  # the digits, without the blanks after them
        wait_for(lambda: self.x.clipboard() == held and self.x.clipboard("primary") == held,
                 "the program to own both selections")
        before = self.shot("requests-before")
        cases = [
            (["UTF8_STRING"], f"property=HOSTILE_PEER type=UTF8_STRING text={held}"),
            # An obsolete requestor names no property: the answer goes in the target's.
            (["UTF8_STRING", "--no-property"], f"property=UTF8_STRING type=UTF8_STRING text={held}"),
            (["TARGETS", "--no-property"],
             "property=TARGETS type=ATOM text=TARGETS,TIMESTAMP,MULTIPLE,UTF8_STRING,STRING,TEXT"),
            (["MULTIPLE"], "refused"),
            (["image/png"], "refused"),
            (["HOSTILE_NONSENSE"], "refused"),
        ]
        # Requestors that vanish come last: the server may give a later client's
        # window the id of the vanished one, and the answer meant for the
        # vanished window would then reach that next requestor.
        vanishing = [(["UTF8_STRING", "--vanish"], "gone"), (["TARGETS", "--vanish"], "gone")]
        for args, answer in cases + vanishing:
            for selection in ("clipboard", "primary"):
                with self.subTest(selection=selection, ask=args):
                    self.assertEqual(self.peer("ask", selection, *args), answer)
                    self.assertTrue(self.app.alive(), "the program died")
        # When each was taken, in the server's time: the clipboard by the copy after the field's Select All.
        taken = {}
        for selection in ("clipboard", "primary"):
            for how in ([], ["--no-property"]):
                with self.subTest(selection=selection, ask=["TIMESTAMP", *how]):
                    answer = self.peer("ask", selection, "TIMESTAMP", *how)
                    property = "TIMESTAMP" if how else "HOSTILE_PEER"
                    self.assertRegex(answer, rf"^property={property} type=INTEGER text=[1-9]\d*$")
                    taken[selection] = int(answer.rsplit("=", 1)[1])
        self.assertGreaterEqual(taken["clipboard"], taken["primary"])
        # Once a requestor gets its own answer, every earlier request has been answered.
        wait_for(lambda: self.peer("ask", "clipboard", *cases[0][0]) == cases[0][1], "the answers to catch up")
        self.assertEqual(self.area(self.shot("requests-after"), MEMO), self.area(before, MEMO))
        self.assert_alive_and_unchanged(START_LINES)

    def test_a_drag_whose_source_is_gone_is_forgotten(self):
        for point in (FIELD_START, RESULTS, FIELD_START, RESULTS):
            with self.subTest(point=point):
                self.assertEqual(self.peer("drag", self.app.window, *self.screen_point(point), "vanished"), "sent")
                self.assertTrue(self.app.alive(), "the program died")
        self.assert_alive_and_unchanged([])
        # What the server said of the requests to the vanished window: each kind once.
        self.app.process.kill()
        notes = self.app.process.communicate(timeout=TIMEOUT)[1].decode().splitlines()
        self.assertTrue(notes, "nothing noted")
        self.assertEqual(len(notes), len(set(notes)), notes)
        for note in notes:
            self.assertRegex(note, r"^Vantorel: passing over an X error: .+ in X_\w+$")

    def test_a_drop_is_a_paste_where_it_lands_and_elsewhere_refused(self):
        window = self.app.window
        drop = lambda point, text: self.peer("drag", window, *self.screen_point(point), "exists", text)
        accepted = "status accept=1 action=XdndActionCopy\nfinished"
        before = self.shot("drop-before")
        # Refused whole, as the same pastes are: not digits, too long, not UTF-8.
        for text in ("12a", "1234567890", NOT_UTF8):
            with self.subTest(field=text):
                self.assertEqual(drop(FIELD_START, text), accepted)
                self.assertEqual(self.area(self.shot("drop-refused"), FIELD), self.area(before, FIELD))
        self.assertEqual(drop(RESULTS, NOT_UTF8), accepted)
        self.assertEqual(self.area(self.shot("drop-refused"), MEMO), self.area(before, MEMO))
        self.assertEqual(drop(BAUD_LIST, "9600"), "status accept=0 action=None")
        self.assert_alive_and_unchanged([])
        self.assertEqual(drop(FIELD_START, " 20000000\n"), accepted)  # trimmed, as a paste is
        self.assertEqual(self.crystal_content(), "20000000 ")
        self.assertEqual(drop(RESULTS, "Grüße ✓"), accepted)
        self.assertEqual(self.x.read_text_area(self.app.window, RESULTS), "Grüße ✓")

    def test_text_that_is_not_utf8_is_refused_whole_by_a_paste(self):
        with tempfile.NamedTemporaryFile() as file:
            file.write(NOT_UTF8)
            file.flush()
            owner = self.x.run(["xclip", "-quiet", "-selection", "clipboard", "-t", "UTF8_STRING", "-i", file.name])
            try:
                wait_for(lambda: subprocess.run(["xclip", "-selection", "clipboard", "-o"], env=self.x.env,
                                                capture_output=True).stdout == NOT_UTF8, "xclip to own it")
                self.wait_until_handled()  # the window drawn
                before = self.shot("not-utf8-before")
                for point in (RESULTS, FIELD_START):
                    self.click(point)
                    self.x.key("ctrl+v")
                self.wait_until_handled()  # both pastes over before the owner goes
            finally:
                owner.kill()
                owner.wait()
                owner.stdout.close()
                owner.stderr.close()
        self.assertEqual(self.crystal_content(), "4000000  ")  # handled after the pastes
        self.assertEqual(self.area(self.shot("not-utf8-after"), MEMO), self.area(before, MEMO))
        self.assert_alive_and_unchanged([])


class SlowOwnersTest(WithoutBus, SessionTestCase):
    def owner(self, how, data, selection="clipboard"):
        file = tempfile.NamedTemporaryFile()
        file.write(data)
        file.flush()
        process = self.x.run([INCR_OWNER, selection, file.name, *how.split()])
        self.addCleanup(file.close)
        self.addCleanup(lambda: (process.kill(), process.wait(), process.stdout.close(), process.stderr.close()))
        self.assertEqual(line(process, TIMEOUT), b"ready")
        return process

    def test_a_dripping_or_stalling_owner_neither_freezes_the_window_nor_outlasts_the_limit(self):
        # (owner, when the program gives up: at the limit for the drip, after the
        # silence following the first piece for the stall)
        for how, gives_up in (("--drip", TRANSFER_LIMIT), ("--stall", STALL_LIMIT)):
            with self.subTest(how=how):
                self.click(FIELD_START)
                self.x.key("ctrl+a")  # the program owns the primary selection
                owner = self.owner(how, b"1" * (40 if how == "--drip" else 1 << 20))
                self.click(RESULTS)

                def with_caret():  # the empty results once they show the caret: the click is handled
                    shot = self.shot("slow-before")
                    return shot if any(RED(p) for row in self.area(shot, MEMO) for p in row) else None

                before = wait_for(with_caret, "the caret in the results")
                started = time.monotonic()
                self.x.key("ctrl+v")
                self.assertEqual(line(owner, 2 * SLOWER), b"incr")
                # While it waits, the program answers for its own selection and redraws.
                self.assertEqual(self.x.clipboard("primary"), "4000000")
                self.x.command("xrefresh", "-solid", "red")
                wait_for(lambda: self.area(self.shot("slow-during"), FIELD) == self.area(before, FIELD),
                         "the field drawn again", timeout=2 * SLOWER)
                # It gives up, changing nothing: a key typed meanwhile then arrives
                # (seen on the screen: a read through the clipboard would take the
                # clipboard from the owner).
                self.x.type("#")
                wait_for(lambda: self.area(self.shot("slow-typed"), MEMO) != self.area(before, MEMO),
                         "the typed key", timeout=gives_up + 3 * SLOWER)
                self.assertGreater(time.monotonic() - started, gives_up - 0.5)
                self.assertLess(time.monotonic() - started, gives_up + 2 * SLOWER)
                # The owner is not left waiting: the pieces it still sends are taken
                # (unread) and the window goes once it has been silent, or at the
                # drain limit, which a dripping owner sees.
                self.assertEqual(line(owner, DRAIN_LIMIT + SLOWER), b"gone")
                self.assertLess(time.monotonic() - started, gives_up + DRAIN_LIMIT + SLOWER)
                owner.kill()
                self.assertEqual(self.x.read_text_area(self.app.window, RESULTS), "#")
                self.click(RESULTS)
                self.x.key("ctrl+a", "Delete")
                self.assertTrue(self.app.alive(), "the program died")

    def test_an_honest_owner_at_a_slow_steady_pace_is_waited_for(self):
        # A megabyte in 64 KiB pieces, 0.9 s apart: about 15 s, some four times
        # slower than Xwayland passes on a paste from a Wayland program.
        data = b"".join(b"%07d\n" % n for n in range(130_000))
        owner = self.owner("--steady 900", data)
        self.click(RESULTS)
        started = time.monotonic()
        self.x.key("ctrl+v")
        self.assertEqual(line(owner, 2 * SLOWER), b"incr")
        self.assertEqual(line(owner, 15 + 15 * SLOWER), b"done")
        self.assertGreater(time.monotonic() - started, 2 * TRANSFER_LIMIT)
        owner.kill()
        arrived = self.x.read_text_area(self.app.window, RESULTS)
        self.assertTrue(arrived == data.decode(), f"{len(arrived)} bytes arrived, not the {len(data)} sent")
        self.click(RESULTS)
        self.x.key("ctrl+a", "Delete")

    def test_an_owner_slow_to_answer_is_waited_for(self):
        # Each answer comes well after the program has asked again, as from an
        # owner on a busy or slow machine: whichever answer comes first is taken,
        # and the text arrives once, whole or in pieces.
        pieces = b"".join(b"%07d\n" % n for n in range(20_000))
        for name, data in (("in one piece", b"20000000"), ("in pieces", pieces)):
            with self.subTest(name):
                owner = self.owner("--late 600", data)
                self.click(RESULTS)
                self.x.key("ctrl+v")
                wait_for(lambda: self.x.key("ctrl+a") or self.x.clipboard("primary") == data.decode(), "the paste",
                         interval=0.05)
                owner.kill()
                self.x.key("ctrl+a", "Delete")

    def test_a_paste_made_while_the_owner_serves_another_program_arrives_once_it_is_free(self):
        # xclip sends one transfer in pieces at a time and passes over every
        # request meanwhile; another program that goes on slowly keeps it busy
        # (as weston's window manager does while it copies a new clipboard).
        busy = 2  # seconds: well within what an owner has to answer
        data = b"".join(b"%07d\n" % n for n in range(131_072))  # a megabyte: sent in pieces
        file = tempfile.NamedTemporaryFile()
        file.write(data)
        file.flush()
        self.addCleanup(file.close)
        owner = self.x.run(["xclip", "-quiet", "-selection", "clipboard", "-i", file.name])
        self.addCleanup(lambda: (owner.kill(), owner.wait(), owner.stdout.close(), owner.stderr.close()))
        wait_for(lambda: self.x.clipboard() == data.decode(), "xclip to own the clipboard")
        other = self.x.run([PEER, "ask", "clipboard", "UTF8_STRING", "--slow", str(busy * 1000)])
        self.addCleanup(lambda: (other.kill(), other.wait(), other.stdout.close(), other.stderr.close()))
        self.assertEqual(line(other, TIMEOUT), b"incr")
        self.click(RESULTS)
        self.x.key("ctrl+v")
        self.assertEqual(line(other, busy + TIMEOUT), b"took %d" % len(data))
        free = time.monotonic()
        # Read through the primary selection that its select-all makes: a read of
        # the clipboard would be one more request for the owner.
        wait_for(lambda: self.x.key("ctrl+a") or self.x.clipboard("primary") == data.decode(), "the paste",
                 interval=0.05)
        self.assertLess(time.monotonic() - free, TIMEOUT / 10, "the paste came late after the owner was free")
        self.assertTrue(self.app.alive(), "the program died")

    def test_a_transfer_refused_for_its_size_is_ended_for_its_owner(self):
        # The announced size is more than any paste takes: refused at once, and
        # the owner's pieces taken unread until it sends the last.
        owner = self.owner("", b"5" * (65 << 20))
        self.click(RESULTS)
        self.x.key("ctrl+v")
        self.assertEqual(line(owner, 2 * SLOWER), b"incr")
        self.assertIn(line(owner, DRAIN_LIMIT + 2 * SLOWER), (b"done", b"gone"))
        owner.kill()
        self.assertEqual(self.x.read_text_area(self.app.window, RESULTS), "")
        self.assertTrue(self.app.alive(), "the program died")


class SilentClipboardPeersTest(WithoutBus, SessionTestCase):
    """A clipboard owner or manager that never answers, and a manager that does."""

    def stopped_owner(self, text):
        """xclip owning the clipboard with text, then stopped."""
        with tempfile.NamedTemporaryFile() as file:
            file.write(text)
            file.flush()
            owner = self.x.run(["xclip", "-quiet", "-selection", "clipboard", "-i", file.name])
            wait_for(lambda: self.x.clipboard() == text.decode(), "xclip to own the clipboard")
        os.kill(owner.pid, signal.SIGSTOP)

        def end():
            os.kill(owner.pid, signal.SIGCONT)
            owner.kill()
            owner.wait()
            owner.stdout.close()
            owner.stderr.close()
        self.addCleanup(end)
        return owner

    def test_the_edit_menu_opens_at_once_beside_a_stopped_clipboard_owner_and_keeps_every_key(self):
        self.stopped_owner(b"123")
        geometry = self.x.geometry(self.app.window)
        menu = (geometry["x"] + FIELD[0], geometry["y"] + FIELD[1] + FIELD[3], 120, 100)  # below the field
        for opens_with in ("shift+F10", "Menu"):
            with self.subTest(opens_with=opens_with):
                self.click(FIELD_START)
                before = self.x.screenshot(os.path.join(SCREENSHOTS, "hostile-menu-before.png"))
                started = time.monotonic()
                self.x.key(opens_with)
                # Beyond the wait for the owner, room for the screenshots that watch for it.
                opens_within = TARGETS_LIMIT + 1.1 * SLOWER
                wait_for(lambda: pixels(self.x.screenshot(os.path.join(SCREENSHOTS, "hostile-menu.png")), *menu)
                         != pixels(before, *menu), "the edit menu", timeout=opens_within)
                self.assertLess(time.monotonic() - started, opens_within)
                # Keys typed while it opens reach it, and those after it the field
                # (read through the primary selection: a read of the clipboard
                # would ask the stopped owner).
                self.x.key("Escape", "7")
                self.click(CRYSTAL)
                self.x.key("ctrl+a")
                wait_for(lambda: self.x.clipboard("primary") == "7000000", "the typed digit in the field")
                self.set_crystal("4")
        self.assertTrue(self.app.alive(), "the program died")

    def test_paste_is_greyed_out_only_where_the_clipboard_holds_no_text(self):
        geometry = self.x.geometry(self.app.window)
        menu = (geometry["x"] + FIELD[0], geometry["y"] + FIELD[1] + FIELD[3], 120, 100)  # below the field

        def menu_with(owner_args):
            owner = None
            if owner_args is not None:
                with tempfile.NamedTemporaryFile() as file:
                    file.write(b"9")
                    file.flush()
                    owner = self.x.run(["xclip", "-quiet", "-selection", "clipboard", *owner_args, "-i", file.name])
                    offered = owner_args[1] if owner_args else "UTF8_STRING"
                    wait_for(lambda: offered in self.x.command("xclip", "-selection", "clipboard", "-o", "-t",
                                                               "TARGETS", check=False), "xclip to own the clipboard")
            self.click(FIELD_START)
            before = self.x.screenshot(os.path.join(SCREENSHOTS, "hostile-menu-before.png"))
            self.x.key("shift+F10")
            shot = os.path.join(SCREENSHOTS, "hostile-menu-paste.png")
            wait_for(lambda: pixels(self.x.screenshot(shot), *menu) != pixels(before, *menu), "the edit menu")
            # The menu drawn whole: two pictures in a row alike.
            shown = [pixels(self.x.screenshot(shot), *menu)]
            wait_for(lambda: shown.append(pixels(self.x.screenshot(shot), *menu)) or shown[-1] == shown[-2],
                     "the edit menu to be drawn whole")
            area = shown[-1]
            self.x.key("Escape")
            if owner:
                owner.kill()
                owner.wait()
                owner.stdout.close()
                owner.stderr.close()
            return area

        # An owner that offers no text, then none at all (it has gone), then text.
        not_text = menu_with(["-t", "image/png"])
        wait_for(lambda: self.x.clipboard() is None, "the clipboard to have no owner")
        nobody = menu_with(None)
        text = menu_with([])
        self.assertEqual(not_text, nobody)
        self.assertNotEqual(nobody, text)
        self.assertTrue(self.app.alive(), "the program died")

    def test_the_copied_results_outlive_the_window_under_a_clipboard_manager(self):
        self.app.stop()
        # The GTK 3 reference window shows what a desktop program does; the keys
        # are the same in both: Calculate, then the results copied. Managers
        # convert the targets one by one, or all at once (MULTIPLE).
        for name, args, how in (("Vantorel", [EXE], []), ("Vantorel", [EXE], ["--multiple"]),
                                ("GTK 3", [REFERENCE], []), ("GTK 3", [REFERENCE], ["--multiple"])):
            with self.subTest(program=name, manager=how):
                manager = self.x.run([CLIPBOARD_MANAGER, *how])
                self.addCleanup(lambda m=manager: (m.kill(), m.wait(), m.stdout.close(), m.stderr.close()))
                self.assertEqual(line(manager, 5), b"ready")
                self.app = Program(self.x, args, TITLE, {"NO_AT_BRIDGE": "1"})
                self.x.key("Tab", "Tab", "space", "Tab", "Tab")
                copied = self.x.copy_with("ctrl+a", "ctrl+c")
                self.assertIn("BRGH = ", copied)
                self.x.command(os.environ.get("X_CLOSE_WINDOW", "x_close_window"), str(self.app.window))
                self.assertEqual(self.app.exit_code(), 0)
                saved = line(manager, 5).decode()
                self.assertRegex(saved, r"^save .+: saved %d$" % len(copied.encode()))
                if name == "Vantorel":
                    self.assertEqual(saved.split(":")[0], "save UTF8_STRING,STRING")
                self.assertEqual(self.x.clipboard(), copied)
                self.app.stop()
                manager.kill()

    def test_a_silent_clipboard_manager_holds_up_the_exit_only_for_a_moment(self):
        manager = self.x.run([CLIPBOARD_MANAGER, "--silent"])
        self.addCleanup(lambda: (manager.kill(), manager.wait(), manager.stdout.close(), manager.stderr.close()))
        self.assertEqual(line(manager, 5), b"ready")
        self.click(FIELD_START)
        self.x.copy_with("ctrl+a", "ctrl+c")
        started = time.monotonic()
        self.x.command(os.environ.get("X_CLOSE_WINDOW", "x_close_window"), str(self.app.window))
        self.assertEqual(self.app.exit_code(), 0)
        # The limit, and a second to close the window and end (more on a slower machine).
        self.assertLess(time.monotonic() - started, HAND_OVER_LIMIT + SLOWER)
        self.assertEqual(self.app.process.stderr.read().decode(),
                         "Vantorel: the clipboard manager did not take the copied text in time\n")


class ScreenReaderClientTest(SessionTestCase):
    def setUp(self):
        os.environ["DISPLAY"] = self.x.display
        self.app = Program(self.x, [EXE], TITLE, {"DBUS_SESSION_BUS_ADDRESS": os.environ["DBUS_SESSION_BUS_ADDRESS"]})
        self.accessible = wait_for(self.find_application, "Vantorel on the accessibility bus")
        frame = next(child for child in self.accessible if child.getRole() == pyatspi.ROLE_FRAME)
        named = {(child.getRole(), child.name): child for child in frame}
        self.field = named[(pyatspi.ROLE_ENTRY, "Crystal (Hz)")]
        self.memo = named[(pyatspi.ROLE_TEXT, "Results")]
        self.calculate = named[(pyatspi.ROLE_PUSH_BUTTON, "Calculate")]

    def tearDown(self):
        self.assertTrue(self.app.alive(), "the program died")
        self.app.stop()

    def find_application(self):
        for application in pyatspi.Registry.getDesktop(0):
            if application is not None and application.get_process_id() == self.app.process.pid:
                application.clear_cache()
                return application if application.childCount > 0 and application.name else None
        return None

    def state(self, control):
        text = control.queryText()
        return text.getText(0, -1), text.caretOffset, text.getNSelections()

    def test_edits_with_lengths_offsets_and_ranges_out_of_bounds_change_nothing(self):
        self.memo.queryEditableText().insertText(0, "abc", 3)
        for control in (self.field, self.memo):
            before = self.state(control)
            edits = control.queryEditableText()
            calls = [
                ("a length past the string", lambda: edits.insertText(0, "12", BIG)),
                ("a length one past the string", lambda: edits.insertText(0, "12", 3)),
                ("a length that cuts a character", lambda: edits.insertText(0, "\u00e9", 1)),
                ("a position before the text", lambda: edits.insertText(-1, "1", 1)),
                ("a position past the text", lambda: edits.insertText(BIG, "1", 1)),
                ("a deletion before the text", lambda: edits.deleteText(-5, 2)),
                ("a deletion past the text", lambda: edits.deleteText(2, BIG)),
                ("a deletion backwards", lambda: edits.deleteText(3, 1)),
                ("a caret past the text", lambda: control.queryText().setCaretOffset(BIG)),
                ("a caret before the text", lambda: control.queryText().setCaretOffset(-7)),
                ("a selection out of range", lambda: control.queryText().setSelection(0, -3, 2 ** 30)),
            ]
            for what, call in calls:
                with self.subTest(control=control.name, call=what):
                    call()
                    self.assertEqual(self.state(control), before)
                    self.assertTrue(self.app.alive(), "the program died")

    def test_reads_out_of_range_get_empty_answers(self):
        for control in (self.field, self.memo):
            text = control.queryText()
            whole = text.getText(0, -1)
            with self.subTest(control=control.name):
                for offset, coords in ((2 ** 30, pyatspi.DESKTOP_COORDS), (-2 ** 30, pyatspi.WINDOW_COORDS)):
                    self.assertLessEqual(text.getCharacterExtents(offset, coords)[3], 0)  # no box: no character
                self.assertEqual(text.getText(0, BIG), whole)
                self.assertEqual(text.getText(2 ** 30, BIG), "")
                self.assertEqual(text.getText(-BIG, 2), "")
                self.assertEqual(text.getCharacterAtOffset(BIG), 0)
                self.assertEqual(text.getStringAtOffset(BIG, pyatspi.TEXT_GRANULARITY_WORD)[0], "")
                self.assertEqual(text.getStringAtOffset(-BIG, pyatspi.TEXT_GRANULARITY_LINE)[0], "")
                for boundary in (pyatspi.TEXT_BOUNDARY_WORD_START, pyatspi.TEXT_BOUNDARY_LINE_END):
                    self.assertEqual(text.getTextAtOffset(BIG, boundary)[0], "")
                    self.assertEqual(text.getTextBeforeOffset(-BIG, boundary)[0], "")
                    self.assertEqual(text.getTextAfterOffset(BIG, boundary)[0], "")
                for x, y in ((2 ** 30, 2 ** 30), (-2 ** 30, 5), (5, -2 ** 30)):
                    self.assertEqual(text.getOffsetAtPoint(x, y, pyatspi.DESKTOP_COORDS), -1)  # no character there
                for start, end in ((BIG, -BIG), (-BIG, BIG), (3, 1)):
                    self.assertLessEqual(text.getRangeExtents(start, end, pyatspi.WINDOW_COORDS)[2], 0)
                self.assertEqual(text.getAttributeRun(BIG, False)[0], [])
                self.assertTrue(self.app.alive(), "the program died")

    def test_a_calculate_from_the_bus_shows_its_error_box_at_once(self):
        # Between the call and the box nothing else reaches the program: no input,
        # no other call on the bus (the window list is read from the X server).
        self.field.queryEditableText().setTextContents("")
        for attempt in range(5):
            with self.subTest(attempt=attempt):
                started = time.monotonic()
                self.calculate.queryAction().doAction(0)
                wait_for(lambda: self.x.windows_named("^Vantorel$"), "the error box", timeout=2)
                self.assertLess(time.monotonic() - started, 2)
                alert = next(c for c in self.accessible if c.getRole() == pyatspi.ROLE_ALERT)
                next(c for c in alert if c.getRole() == pyatspi.ROLE_PUSH_BUTTON).queryAction().doAction(0)
                wait_for(lambda: not self.x.windows_named("^Vantorel$"), "the box to close", timeout=2)

if __name__ == "__main__":
    unittest.main(verbosity=2)
