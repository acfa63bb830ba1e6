"""Drives real programs on a private Xvfb display with real X input (xdotool
through XTEST), reads results back through the clipboard (xclip), and takes
screenshots. Every wait polls for the state it needs, with a time limit."""

import os
import re
import select
import shutil
import subprocess
import tempfile
import time
import unittest

# The time limit of every wait, in seconds; the test command raises it where the
# machine is several times slower (under an emulator).
TIMEOUT = float(os.environ.get("GUI_TIMEOUT", "10"))
# How many times slower than a desktop the machine is taken to be, by the same
# measure: the room a test leaves beyond one of the program's own time limits
# (for the tools that watch it, and for the program's work) grows with it; the
# limits themselves do not.
SLOWER = TIMEOUT / 10
# Set by the test command where the programs run under qemu-user: a limit on the
# address space (ulimit -v) is then the emulator's, whose own code, heap and
# translated code share it with the program's, and says nothing of the program.
EMULATED = os.environ.get("VANTOREL_EMULATED") == "1"
EMULATED_ADDRESS_SPACE = "under qemu-user an address-space limit is the emulator's, shared with its own mappings"


class TimedOut(AssertionError):
    pass


def wait_for(probe, what, timeout=TIMEOUT, interval=0.02):
    """Polls probe() until it returns something truthy, and returns that."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        last = probe()
        if last:
            return last
        if time.monotonic() > deadline:
            raise TimedOut(f"timed out after {timeout}s waiting for {what} (last: {last!r})")
        time.sleep(interval)


def line(process, timeout=TIMEOUT):
    """The next line the process prints, or None after the timeout."""
    ready, _, _ = select.select([process.stdout], [], [], timeout)
    return process.stdout.readline().strip() if ready else None


class XSession:
    """One Xvfb display for the tests of one module; or, given display, a display
    that another server there already runs (Xwayland under a compositor), which
    the session does not end."""

    def __init__(self, width=1024, height=768, display=None, font_path=None):
        """display: one that exists already (Xwayland's, say) instead of a new Xvfb;
        font_path: the server's core fonts ("built-ins": only those compiled in, as
        on a desktop without any installed)."""
        self.server = None
        if display is None:
            self.server = subprocess.Popen(
                ["Xvfb", "-displayfd", "1", "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp",
                 "-noreset"] + (["-fp", font_path] if font_path else []),
                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
            number = self.server.stdout.readline().decode().strip()
            if not number:
                raise RuntimeError("Xvfb did not start")
            display = f":{number}"
        self.display = display
        self.env = dict(os.environ, DISPLAY=self.display)
        # The locale is each test's to give, through LANG or LC_ALL. LC_CTYPE goes
        # too: Python started without any locale (as by `env -i`, CI or a bare
        # root) sets LC_CTYPE=C.UTF-8 for its children, which outranks the LANG a
        # test gives, and input-method servers that serve no C locale (uim-xim)
        # then turn the programs away.
        for name in ("LC_ALL", "LC_CTYPE", "LC_NUMERIC", "LANG"):
            self.env.pop(name, None)
        self._clipboard_owner = None
        self._primary_owner = None
        self._runtime = None

    def private_session_bus(self):
        """In a private D-Bus session (dbus-run-session): the services that the
        session bus starts on demand, the accessibility bus among them, serve this
        display and keep their sockets in a runtime folder of this session's own,
        not in the user's, which every other session on the machine shares.
        Returns the environment that names the folder."""
        if self._runtime is None:
            self._runtime = tempfile.TemporaryDirectory(prefix="xsession-")
            self.command("dbus-update-activation-environment", f"DISPLAY={self.display}",
                         f"XDG_RUNTIME_DIR={self._runtime.name}")
        return {"XDG_RUNTIME_DIR": self._runtime.name}

    def close(self):
        for owner in (self._clipboard_owner, self._primary_owner):
            if owner:
                owner.kill()
                owner.wait()
        if self.server is not None:
            self.server.terminate()
            self.server.wait(timeout=TIMEOUT)
        if self._runtime is not None:
            self._runtime.cleanup()

    def run(self, args, extra_env=None):
        env = dict(self.env, **(extra_env or {}))
        return subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)

    def command(self, *args, check=True, timeout=TIMEOUT):
        result = subprocess.run(list(args), env=self.env, capture_output=True, text=True,
                                timeout=timeout, stdin=subprocess.DEVNULL)
        if check and result.returncode != 0:
            raise RuntimeError(f"{args} failed: {result.stderr.strip()}")
        return result.stdout

    def xdotool(self, *args):
        return self.command("xdotool", *[str(a) for a in args])

    # ----- windows

    def windows_named(self, pattern):
        out = self.command("xdotool", "search", "--onlyvisible", "--name", pattern, check=False)
        return [int(w) for w in out.split()]

    def wait_window(self, pattern, what=None):
        return wait_for(lambda: (self.windows_named(pattern) or [None])[0], what or f"window {pattern}")

    def wait_no_window(self, pattern):
        wait_for(lambda: not self.windows_named(pattern), f"window {pattern} to close")

    def geometry(self, window):
        info = self.command("xwininfo", "-id", str(window))
        number = lambda label: int(re.search(label + r":\s+(-?\d+)", info).group(1))
        return {"x": number("Absolute upper-left X"), "y": number("Absolute upper-left Y"),
                "width": number("Width"), "height": number("Height")}

    def property(self, window, name):
        return self.command("xprop", "-id", str(window), name)

    def focus(self, window):
        self.xdotool("windowfocus", "--sync", window)

    # ----- input

    def add_keys(self, *keysyms):
        """Puts each keysym on a free key of its own, as a person's layout has dead
        keys, a Compose key or another script's digits. Without it xdotool lends
        a spare key the keysym for the moment of each press and takes it back at
        once: a program that reads the press only after that (one that is slow,
        or reads several events at once) looks the key up in the map as it is by
        then, and finds nothing on it."""
        table = self.command("xmodmap", "-pke")
        missing = [keysym for keysym in keysyms if not re.search(rf"=.*\s{re.escape(keysym)}(\s|$)", table, re.M)]
        free = re.findall(r"^keycode\s+(\d+) =\s*$", table, re.M)
        if len(free) < len(missing):
            raise RuntimeError(f"no free keys for {missing}")
        if missing:
            self.command("xmodmap", *[arg for keycode, keysym in zip(free, missing)
                                      for arg in ("-e", f"keycode {keycode} = {keysym}")])

    def key(self, *keys):
        self.xdotool("key", "--delay", "15", *keys)

    def type(self, text):
        self.xdotool("type", "--delay", "15", text)

    def click(self, window, x, y, button=1):
        self.xdotool("mousemove", "--window", window, x, y)
        self.xdotool("click", button)

    # ----- clipboard

    def clipboard(self, selection="clipboard", timeout=TIMEOUT):
        result = subprocess.run(["xclip", "-selection", selection, "-o"], env=self.env,
                                capture_output=True, timeout=timeout, stdin=subprocess.DEVNULL)
        return result.stdout.decode("utf-8", "replace") if result.returncode == 0 else None

    def set_clipboard(self, text, selection="clipboard"):
        """Owns the clipboard (or the primary selection) with text."""
        owner = self._clipboard_owner if selection == "clipboard" else self._primary_owner
        if owner:
            owner.kill()
            owner.wait()
        # -quiet keeps xclip in the foreground, serving the selection until killed.
        owner = subprocess.Popen(
            ["xclip", "-quiet", "-selection", selection, "-i"], env=self.env, stdin=subprocess.PIPE,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        owner.stdin.write(text.encode())
        owner.stdin.close()
        if selection == "clipboard":
            self._clipboard_owner = owner
        else:
            self._primary_owner = owner
        def held():
            # xclip 0.13 drops a request that comes while it sends another
            # reader the text in pieces (Orca 48 reads every new clipboard):
            # a read that hangs is given up, and another one asked.
            try:
                return self.clipboard(selection, timeout=TIMEOUT / 2) == text
            except subprocess.TimeoutExpired:
                return False

        wait_for(held, f"the {selection} to hold the test text", timeout=2 * TIMEOUT)

    def read_text_area(self, window, point):
        """The whole text of the multi-line area at point, through its Ctrl+A, Ctrl+C.
        A marker typed at the end makes even an empty area copy something, so the
        read waits for a state it can see; the marker is removed again."""
        self.click(window, *point)
        self.key("ctrl+End")
        self.type("#")
        text = self.copy_with("ctrl+a", "ctrl+c")
        self.key("ctrl+End", "BackSpace")
        if not text.endswith("#"):
            raise AssertionError(f"the marker went missing: {text!r}")
        return text[:-1]

    def copy_with(self, *keys):
        """Presses keys that copy to the clipboard and returns what arrived."""
        sentinel = f"<sentinel {time.monotonic_ns()}>"
        self.set_clipboard(sentinel)
        self.key(*keys)
        return wait_for(lambda: (lambda c: c if c is not None and c != sentinel else None)(self.clipboard()),
                        f"{keys} to copy something")

    # ----- pictures

    def menu_windows(self):
        """The override-redirect windows on screen: the toolkit's menus among them."""
        tree = self.command("xwininfo", "-root", "-children")
        found = []
        for window in re.findall(r"^\s+(0x[0-9a-f]+)", tree, re.M):
            info = self.command("xwininfo", "-id", window, check=False)
            if "Map State: IsViewable" in info and "Override Redirect State: yes" in info:
                found.append(int(window, 16))
        return found

    def screenshot(self, path, window=None):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        self.command("import", "-window", str(window) if window else "root", path)
        return path


class Program:
    """A program under test on the session's display."""

    def __init__(self, session, args, title, extra_env=None):
        self.session = session
        self.process = session.run(args, extra_env)
        self.window = session.wait_window(f"^{re.escape(title)}$", f"the window '{title}' of {args[0]}")
        wait_for(lambda: "IsViewable" in session.command("xwininfo", "-id", str(self.window)),
                 "the window to be mapped")
        session.focus(self.window)

    def alive(self):
        return self.process.poll() is None

    def said(self, seconds, lines=None):
        """What the program wrote to standard error within the time, or up to the
        end of so many lines."""
        text, deadline = b"", time.monotonic() + seconds
        while (left := deadline - time.monotonic()) > 0 and select.select([self.process.stderr], [], [], left)[0]:
            chunk = os.read(self.process.stderr.fileno(), 4096)
            if not chunk:
                break
            text += chunk
            if lines is not None and text.count(b"\n") >= lines:
                break
        return text.decode()

    def exit_code(self, timeout=TIMEOUT):
        return self.process.wait(timeout=timeout)

    def stop(self):
        if self.alive():
            self.process.kill()
        self.process.wait(timeout=TIMEOUT)
        self.process.stdout.close()
        self.process.stderr.close()


def tools_missing():
    return [tool for tool in ("Xvfb", "xdotool", "xclip", "xwininfo", "xprop", "import")
            if shutil.which(tool) is None]


class SessionTestCase(unittest.TestCase):
    """Tests that share one display: self.x, of the size screen says."""

    screen = (1024, 768)

    @classmethod
    def setUpClass(cls):
        missing = tools_missing()
        if missing:
            raise RuntimeError(f"missing tools: {missing}")
        cls.x = XSession(*cls.screen)

    @classmethod
    def tearDownClass(cls):
        cls.x.close()
