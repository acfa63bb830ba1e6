"""Vantorel where the machine lacks what it needs: memory at start (a limit on
the address space, as ulimit -v sets) and the faces the window is laid out for.
The program says what is missing, in one line of its own, and never crashes."""

import os
import re
import shlex
import shutil
import subprocess
import tempfile
import unittest

from xsession import EMULATED, EMULATED_ADDRESS_SPACE, SessionTestCase, wait_for

from main_window_layout import EXE, TITLE


class ShortagesTest(SessionTestCase):
    def run_briefly(self, command, extra_env=None, settle=3):
        """Starts the program; returns its exit code and standard error once it
        ends by itself, or once its window has been up for settle seconds (then
        it is closed, and the code is None)."""
        process = self.x.run(command, extra_env)
        try:
            wait_for(lambda: process.poll() is not None or self.x.windows_named(f"^{TITLE}$"),
                     "either a window or an end")
            code = process.wait(timeout=settle)  # at once where it has ended
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            self.x.wait_no_window(f"^{TITLE}$")
            code = None
        errors = process.stderr.read().decode()
        process.stdout.close()
        process.stderr.close()
        return code, errors

    def font_configuration(self):
        """The system's font configuration, with a cache folder of the test's own
        ahead of the system's. Fontconfig that cannot map a cache for lack of
        address space scans the fonts' folder again, fails partway, and writes
        what it found, nothing, to the first cache folder it may write: run as
        root, that would be the system's, and every later program would lack
        those faces."""
        if not hasattr(self, "fonts_conf"):
            folder = tempfile.mkdtemp(prefix="shortages-fonts-")
            self.addCleanup(shutil.rmtree, folder, True)
            os.mkdir(os.path.join(folder, "cache"))
            self.fonts_conf = os.path.join(folder, "fonts.conf")
            with open(self.fonts_conf, "w") as conf:
                conf.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n'
                           f'<fontconfig><cachedir>{folder}/cache</cachedir>'
                           '<include ignore_missing="yes">/etc/fonts/fonts.conf</include></fontconfig>\n')
        return self.fonts_conf

    def start_within(self, kilobytes):
        """How the program fares with its address space limited (ulimit -v):
        "started", "refused" (in its own one line) or "unloaded" (too little for
        the loader itself, before the program runs); any other end fails."""
        code, errors = self.run_briefly(["sh", "-c", f"ulimit -v {kilobytes}; exec {shlex.quote(EXE)}"],
                                        {"FONTCONFIG_FILE": self.font_configuration()}, settle=1)
        if code is None:
            return "started"
        # The dynamic loader's own end, in either of its words (the second where
        # it runs short for itself, its libraries mapped).
        if code == 127 and ("error while loading shared libraries" in errors or errors == "out of memory\n"):
            return "unloaded"
        if code is not None and code < 0 and not errors and self.loader_dies_within(kilobytes):
            return "unloaded"
        self.assertEqual((code, errors.splitlines()[-1:]),
                         (1, ["Vantorel cannot start: there is not enough memory."]), f"{kilobytes} KB: {errors}")
        return "refused"

    def loader_dies_within(self, kilobytes):
        """Whether, under the limit, the dynamic loader itself dies of a signal
        before it hands control to the program (Debian 13's does at some limits,
        part way through mapping the libraries): its trace of the start, kept
        in a file, then never reaches the program's entry."""
        with tempfile.TemporaryDirectory() as folder:
            trace = os.path.join(folder, "loader")
            command = f"ulimit -v {kilobytes}; LD_DEBUG=files LD_DEBUG_OUTPUT={shlex.quote(trace)} exec {shlex.quote(EXE)}"
            code, errors = self.run_briefly(["sh", "-c", command], {"FONTCONFIG_FILE": self.font_configuration()},
                                            settle=1)
            traced = ""
            for name in os.listdir(folder):
                with open(os.path.join(folder, name), errors="replace") as part:
                    traced += part.read()
        return code is not None and code < 0 and not errors and "transferring control" not in traced

    def address_space_used(self):
        """The program's peak address space, in kilobytes, once its window is up
        with no limit."""
        process = self.x.run([EXE])
        try:
            self.x.wait_window(f"^{TITLE}$")
            with open(f"/proc/{process.pid}/status") as status:
                return int(re.search(r"^VmPeak:\s+(\d+) kB", status.read(), re.M).group(1))
        finally:
            process.kill()
            process.wait()
            process.stdout.close()
            process.stderr.close()
            self.x.wait_no_window(f"^{TITLE}$")

    def first_above(self, low, high, outcome):
        """The smallest limit (to 64 KB) above low at which the program no longer
        fares as outcome says, where it does at low and not at high."""
        while high - low > 64:
            middle = (low + high) // 2
            if self.start_within(middle) == outcome:
                low = middle
            else:
                high = middle
        return high

    @unittest.skipIf(os.environ.get("VANTOREL_SANITIZED"),
                     "the sanitizers reserve more address space than any limit leaves a program")
    @unittest.skipIf(EMULATED, EMULATED_ADDRESS_SPACE)
    def test_too_little_memory_to_start_is_named_as_such(self):
        # Limits from too little for the loader up to what the program takes with
        # none, as this machine's libraries need them: past the loader, the
        # program either starts or says that memory is short, never that fonts
        # are missing or that there is no display, and never dies of a signal.
        # Some limits on the way are searched for (where the loader gets
        # through), the others spread evenly up to the peak.
        peak = self.address_space_used()
        self.assertEqual(self.start_within(peak), "started")
        # A quarter of it is too little for the libraries, yet enough for the
        # system to start the program's loader.
        self.assertEqual(self.start_within(peak // 4), "unloaded")
        loaded = self.first_above(peak // 4, peak, "unloaded")
        outcomes = {self.start_within(kilobytes) for kilobytes in range(loaded, peak, max(64, (peak - loaded) // 40))}
        self.assertEqual(outcomes, {"started", "refused"}, f"past the loader at {loaded} KB, up to {peak} KB")
        # Just above the least that starts it, memory runs out ever later in the
        # start: in the first frame, in the look-up of the faces after it, in the
        # accessibility module's start. There a page at a time.
        starts = self.first_above(loaded, peak, "refused")
        near = {self.start_within(kilobytes) for kilobytes in range(starts - 64, starts + 64, 4)}
        self.assertLessEqual(near, {"started", "refused"}, f"about {starts} KB")

    def test_a_missing_face_is_named_once(self):
        # Fontconfig that knows only DejaVu: the window's Liberation faces are missing.
        with tempfile.TemporaryDirectory() as folder:
            config = os.path.join(folder, "fonts.conf")
            with open(config, "w") as file:
                file.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n'
                           f"<fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir>"
                           f"<cachedir>{folder}/cache</cachedir></fontconfig>\n")
            code, errors = self.run_briefly([EXE], {"FONTCONFIG_FILE": config, "NO_AT_BRIDGE": "1"})
        self.assertIsNone(code, errors)
        lines = errors.splitlines()
        self.assertEqual(len(lines), 1, errors)
        self.assertRegex(lines[0], r'^Vantorel: the font "Liberation Sans" is not installed; drawing in ".+" '
                                   r"instead, where text may not fit$")


if __name__ == "__main__":
    unittest.main(verbosity=2)
