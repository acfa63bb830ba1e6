"""Vantorel where the machine lacks what it needs: memory at start (a limit on
the address space, as ulimit -v sets) and the faces the window is laid out for.
The program says what is missing, in one line of its own, and never crashes."""

import os
import shlex
import subprocess
import tempfile
import unittest

from xsession import TIMEOUT, SessionTestCase

from main_window_layout import EXE, TITLE


class ShortagesTest(SessionTestCase):
    def run_briefly(self, command, extra_env=None):
        """Starts the program; returns its exit code and standard error once it
        ends by itself or once its window is up (then it is closed)."""
        process = self.x.run(command, extra_env)
        try:
            code = process.wait(timeout=3)
        except subprocess.TimeoutExpired:
            self.assertTrue(self.x.windows_named(f"^{TITLE}$"), "neither a window nor an end")
            process.kill()
            process.wait()
            code = None
        errors = process.stderr.read().decode()
        process.stdout.close()
        process.stderr.close()
        return code, errors

    @unittest.skipIf(os.environ.get("VANTOREL_SANITIZED"),
                     "the sanitizers reserve more address space than any limit leaves a program")
    def test_too_little_memory_to_start_is_named_as_such(self):
        # Limits from too small to start to enough: between them the program
        # either starts or says that memory is short, never that fonts are
        # missing, and never dies of a signal.
        outcomes = set()
        for kilobytes in range(15_000, 20_500, 500):
            with self.subTest(kilobytes=kilobytes):
                code, errors = self.run_briefly(["sh", "-c", f"ulimit -v {kilobytes}; exec {shlex.quote(EXE)}"])
                if code is None:
                    outcomes.add("started")
                    continue
                if "error while loading shared libraries" in errors:
                    continue  # too little for the loader itself, before the program runs
                self.assertEqual((code, errors.splitlines()[-1:]),
                                 (1, ["Vantorel cannot start: there is not enough memory."]), errors)
                outcomes.add("refused")
        self.assertEqual(outcomes, {"started", "refused"})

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
