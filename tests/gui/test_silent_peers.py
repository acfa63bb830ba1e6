"""Vantorel beside accessibility buses that are merely silent, and its start
when nobody touches the display. A bus that accepts the connection and never
answers (named in AT_SPI_BUS_ADDRESS, as the session bus, or on the root
window), a session bus whose org.a11y.Bus owner hangs, addresses that would
start a bus and too few file descriptors: each is judged by the window being
there, Calculate answered, and one line on standard error. Run under
dbus-run-session: the start and the nested waits use its accessibility bus."""

import os
import re
import select
import signal
import socket
import subprocess
import tempfile
import threading
import time
import unittest

import pyatspi

from xsession import TIMEOUT, Program, SessionTestCase, XSession, tools_missing, wait_for

from main_window_layout import EXE, RESULTS, TITLE
from main_window_driver import CLOSE_HELPER, START_LINES, MainWindowDriver

INCR_OWNER = os.environ.get("X_INCR_OWNER", "x_incr_owner")
ANSWER_LIMIT = 5  # seconds the program waits for a bus to answer
NO_ACCESS = "Vantorel: no accessibility for screen readers: "

# A peer that owns org.a11y.Bus on a session bus; it is then stopped, as a hung
# program is.
OWNER = """
import sys, time
from gi.repository import Gio, GLib
flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
bus = Gio.DBusConnection.new_for_address_sync(sys.argv[1], flags, None, None)
bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
              GLib.Variant("(su)", ("org.a11y.Bus", 4)), None, Gio.DBusCallFlags.NONE, -1, None)
print("owned", flush=True)
time.sleep(3600)
"""

# A session bus of its own, that starts no service on demand.
BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={folder}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def find_application(pid):
    """The program's application object on the accessibility bus, once it answers."""
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and application.get_process_id() == pid:
            application.clear_cache()
            return application if application.childCount > 0 and application.name else None
    return None


# One display with the private session's accessibility bus, for the module's
# tests that use the bus: the bus's launcher serves the display it first met,
# and keeps its socket in that display's runtime folder.
SHARED = None


def setUpModule():
    global SHARED
    if tools_missing():
        raise RuntimeError(f"missing tools: {tools_missing()}")
    SHARED = XSession()
    SHARED.bus = dict(SHARED.private_session_bus(), DBUS_SESSION_BUS_ADDRESS=os.environ["DBUS_SESSION_BUS_ADDRESS"])


def tearDownModule():
    SHARED.close()


class StartWithoutInputTest(unittest.TestCase):
    """Started and left alone: the window manager's events all read before the
    first frame, no pointer or key to follow. A screen reader finds it at once."""

    STARTS = 10
    # Seconds after its window is mapped; more on a machine several times slower.
    ON_THE_BUS_WITHIN = 0.5 * TIMEOUT / 10

    def setUp(self):
        self.x = SHARED
        os.environ["DISPLAY"] = self.x.display

    def mapped(self):
        """Whether the window is on screen, asked of the server alone."""
        windows = self.x.windows_named(f"^{re.escape(TITLE)}$")
        return bool(windows) and "IsViewable" in self.x.command("xwininfo", "-id", str(windows[0]), check=False)

    def delays_to_the_bus(self):
        delays = []
        for _ in range(self.STARTS):
            process = self.x.run([EXE], self.x.bus)
            try:
                wait_for(self.mapped, "the window to be mapped", interval=0.01)
                mapped = time.monotonic()
                wait_for(lambda: find_application(process.pid), "Vantorel on the accessibility bus", interval=0.01)
                delays.append(round(time.monotonic() - mapped, 3))
            finally:
                process.kill()
                process.communicate(timeout=TIMEOUT)
            wait_for(lambda: not self.x.windows_named(f"^{re.escape(TITLE)}$"), "the window to go")
        return delays

    def test_on_the_bus_at_once_on_a_bare_display_and_under_a_window_manager(self):
        bare = self.delays_to_the_bus()
        ready = os.path.join(tempfile.mkdtemp(), "openbox-ready")
        manager = self.x.run(["openbox", "--sm-disable", "--startup", f"touch {ready}"])
        try:
            wait_for(lambda: os.path.exists(ready), "openbox to manage the screen")
            managed = self.delays_to_the_bus()
        finally:
            manager.kill()
            manager.communicate(timeout=TIMEOUT)
        self.assertLess(max(bare), self.ON_THE_BUS_WITHIN, bare)
        self.assertLess(max(managed), self.ON_THE_BUS_WITHIN, managed)


class SilentSocket:
    """A socket that accepts every connection and never says a word."""

    def __init__(self):
        self.folder = tempfile.TemporaryDirectory(prefix="silent-")
        self.path = os.path.join(self.folder.name, "bus")
        self.address = f"unix:path={self.path}"
        self.server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.server.bind(self.path)
        self.server.listen(16)
        self.accepted = []
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        try:
            while True:
                self.accepted.append(self.server.accept()[0])
        except OSError:  # closed
            pass

    def close(self):
        self.server.close()
        for connection in self.accepted:
            connection.close()
        self.folder.cleanup()


class SilentBusTest(MainWindowDriver, SessionTestCase):
    """Each bus here is silent or no bus at all: the window works from the start,
    and the program says once why screen readers will not find it."""

    def setUp(self):
        self.app = None
        self.x.env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        self.x.env.pop("AT_SPI_BUS_ADDRESS", None)
        self.root_bus(None)  # none of an earlier session's launcher

    def tearDown(self):
        if self.app is not None:
            self.app.stop()
        self.root_bus(None)

    def root_bus(self, address):
        if address is None:
            self.x.command("xprop", "-root", "-remove", "AT_SPI_BUS")
        else:
            self.x.command("xprop", "-root", "-f", "AT_SPI_BUS", "8s", "-set", "AT_SPI_BUS", address)

    def silent_socket(self):
        silent = SilentSocket()
        self.addCleanup(silent.close)
        return silent.address

    def hung_session_bus(self):
        """A session bus that answers, where org.a11y.Bus is owned by a peer that does not."""
        folder = tempfile.TemporaryDirectory(prefix="session-")
        self.addCleanup(folder.cleanup)
        config = os.path.join(folder.name, "session.conf")
        with open(config, "w") as file:
            file.write(BUS_CONFIG.format(folder=folder.name))
        daemon = subprocess.Popen(["dbus-daemon", "--nofork", "--print-address=1", f"--config-file={config}"],
                                  stdout=subprocess.PIPE, stdin=subprocess.DEVNULL)
        self.addCleanup(lambda: (daemon.kill(), daemon.wait(), daemon.stdout.close()))
        address = daemon.stdout.readline().decode().strip()
        owner = subprocess.Popen(["/usr/bin/python3", "-c", OWNER, address], stdout=subprocess.PIPE,
                                 stdin=subprocess.DEVNULL)
        self.addCleanup(lambda: (owner.kill(), owner.wait(), owner.stdout.close()))
        self.assertEqual(owner.stdout.readline().strip(), b"owned")
        owner.send_signal(signal.SIGSTOP)  # hung: what is sent to it waits
        return address

    def start(self, extra_env=None, args=None):
        self.app = Program(self.x, args or [EXE], TITLE, extra_env)
        return self.app

    def said(self, timeout):
        """What the program wrote on standard error within timeout, line by line."""
        ready, _, _ = select.select([self.app.process.stderr], [], [], timeout)
        return self.app.process.stderr.readline().decode() if ready else ""

    def assert_calculates_and_closes(self, said=""):
        """Calculate answered; closed, the program ends well having said no more."""
        self.calculate()
        self.wait_results(START_LINES)
        self.x.command(CLOSE_HELPER, str(self.app.window))
        self.assertEqual(self.app.exit_code(), 0)
        self.assertEqual(self.app.process.stderr.read().decode(), said)

    def test_a_silent_bus_neither_stops_the_window_nor_keeps_it_waiting(self):
        session = os.environ["DBUS_SESSION_BUS_ADDRESS"]
        cases = [
            ("named in AT_SPI_BUS_ADDRESS", lambda: {"AT_SPI_BUS_ADDRESS": self.silent_socket(),
                                                     "DBUS_SESSION_BUS_ADDRESS": session},
             "the accessibility bus"),
            ("as the session bus", lambda: {"DBUS_SESSION_BUS_ADDRESS": self.silent_socket()}, "the session bus"),
            ("on the root window", lambda: (self.root_bus(self.silent_socket()), {})[1], "the accessibility bus"),
            ("a hung org.a11y.Bus owner", lambda: {"DBUS_SESSION_BUS_ADDRESS": self.hung_session_bus()},
             "org.a11y.Bus on the session bus"),
        ]
        for name, environment, silent in cases:
            with self.subTest(name):
                started = time.monotonic()
                self.start(environment())
                # Calculate answered while the bus is still waited for.
                self.calculate()
                self.wait_results(START_LINES)
                self.assertEqual(self.said(0), "", "gave up before the window was used")
                self.assertLess(time.monotonic() - started, ANSWER_LIMIT)
                self.assertEqual(self.said(ANSWER_LIMIT + TIMEOUT),
                                 f"{NO_ACCESS}{silent} did not answer within {ANSWER_LIMIT} s\n")
                self.assertLess(time.monotonic() - started, ANSWER_LIMIT + TIMEOUT / 5)
                self.assert_calculates_and_closes()
                self.root_bus(None)

    def test_addresses_that_would_start_a_bus_count_as_no_bus(self):
        for address in ("autolaunch:", "unixexec:path=/bin/false", "unix:tmpdir=/tmp"):
            with self.subTest(address=address):
                self.start({"DBUS_SESSION_BUS_ADDRESS": address})
                # The module, which would join a bus, is not even loaded.
                with open(f"/proc/{self.app.process.pid}/maps") as maps:
                    self.assertNotIn("vantorel-access", maps.read())
                self.assert_calculates_and_closes()
        # Of a list, the addresses that start a bus are passed over.
        self.start({"DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/bus;autolaunch:"})
        said = self.said(TIMEOUT)
        self.assertRegex(said, "^" + re.escape(NO_ACCESS + "the session bus cannot be joined: ") + ".*/nonexistent/bus")
        self.assertNotIn("launch", said)
        self.assert_calculates_and_closes()

    def test_a_bus_that_cannot_be_joined_is_said_once_and_costs_nothing_at_exit(self):
        # The sanitizer build checks at the exit that nothing leaked.
        self.start({"AT_SPI_BUS_ADDRESS": "unix:path=/nonexistent/bus"})
        self.assertRegex(self.said(TIMEOUT), "^" + re.escape(NO_ACCESS + "the accessibility bus cannot be joined: "))
        self.assert_calculates_and_closes()

    def test_too_few_file_descriptors_leave_the_module_out(self):
        self.start({"DBUS_SESSION_BUS_ADDRESS": os.environ["DBUS_SESSION_BUS_ADDRESS"]},
                   ["/bin/sh", "-c", 'ulimit -n 6 && exec "$0"', EXE])
        self.assertEqual(self.said(TIMEOUT), NO_ACCESS + "too few file descriptors left (ulimit -n)\n")
        self.assert_calculates_and_closes()


class NestedWaitsTest(MainWindowDriver, unittest.TestCase):
    """The bus is served in every wait: with the edit menu open, and while a
    paste waits for its owner, a screen reader's questions are answered at once,
    and the program does not spin meanwhile."""

    def start(self, extra_env=None):
        self.x = SHARED
        os.environ["DISPLAY"] = self.x.display
        app = Program(self.x, [EXE], TITLE, self.x.bus)
        accessible = wait_for(lambda: find_application(app.process.pid), "Vantorel on the accessibility bus")
        frame = next(child for child in accessible if child.getRoleName() == "frame")
        self.memo = next(child for child in frame if child.getRoleName() == "text")
        return app

    def cpu_seconds(self):
        with open(f"/proc/{self.app.process.pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def root_windows(self):
        tree = self.x.command("xwininfo", "-root", "-children")
        return len(re.findall(r"^\s+0x[0-9a-f]+ ", tree, re.MULTILINE))

    def asked_while_waiting(self):
        """Asks the results' text ten times over two seconds: each answer within
        half a second, and the program's processor time meanwhile."""
        before = self.cpu_seconds()
        for _ in range(10):
            started = time.monotonic()
            self.memo.clear_cache()
            self.assertEqual(self.memo.queryText().getText(0, -1), "")
            self.assertLess(time.monotonic() - started, 0.5)
            time.sleep(0.2)
        return self.cpu_seconds() - before

    def test_a_question_while_the_edit_menu_is_open(self):
        windows = self.root_windows()
        self.click(RESULTS, button=3)
        wait_for(lambda: self.root_windows() > windows, "the edit menu")
        self.assertLess(self.asked_while_waiting(), 0.5)
        self.x.key("Escape")
        wait_for(lambda: self.root_windows() == windows, "the menu to close")
        self.calculate()
        self.wait_results(START_LINES)

    def test_a_question_while_a_paste_waits_for_its_owner(self):
        with tempfile.NamedTemporaryFile() as file:
            file.write(b"1" * (1 << 20))
            file.flush()
            owner = self.x.run([INCR_OWNER, "clipboard", file.name, "--stall"])
            try:
                self.assertEqual(owner.stdout.readline().strip(), b"ready")
                self.click(RESULTS)
                self.x.key("ctrl+v")
                self.assertEqual(owner.stdout.readline().strip(), b"incr")  # the transfer has begun, and stalls
                self.assertLess(self.asked_while_waiting(), 0.5)
            finally:
                owner.kill()
                owner.communicate(timeout=TIMEOUT)
        self.calculate()
        self.wait_results(START_LINES)


if __name__ == "__main__":
    unittest.main(verbosity=2)
