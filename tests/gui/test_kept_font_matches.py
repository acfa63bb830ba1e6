"""The faces Fontconfig matched, kept in the user's cache from one start to the
next: a start that draws from the kept matches shows the window exactly as one
that asked Fontconfig, under the default configuration and under a user's
fonts.conf that changes the rendering; a user's configuration that appears
after the matches were kept is drawn as configured at once, and a kept file
that is garbled is passed over."""

import hashlib
import os
import subprocess
import tempfile
import time
import unittest

from xsession import SessionTestCase, TIMEOUT, Program, wait_for

from main_window_layout import EXE, SCREENSHOTS, TITLE

# Rendering the user asks for: no antialiasing and full hinting, plainly unlike
# the system's grey, slightly hinted text.
USER_FONTS_CONF = """<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <match target="font">
    <edit name="antialias" mode="assign"><bool>false</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintfull</const></edit>
  </match>
</fontconfig>
"""


class KeptFontMatchesTest(SessionTestCase):
    def setUp(self):
        self.fresh_home()

    def fresh_home(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.home = folder.name
        self.cache = os.path.join(self.home, "cache", "vantorel")
        self.env = {"HOME": self.home, "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
                    "XDG_CONFIG_HOME": os.path.join(self.home, "config"), "NO_AT_BRIDGE": "1"}

    def kept(self):
        """The kept files' contents, by name (not those still being written,
        named with the writer's process number after a dot)."""
        if not os.path.isdir(self.cache):
            return {}
        found = {}
        for name in os.listdir(self.cache):
            if "." in name:
                continue
            with open(os.path.join(self.cache, name), encoding="utf-8", errors="surrogateescape") as file:
                found[name] = file.read()
        return found

    def settled_image(self, window):
        """A digest of the window's pixels once two screenshots in a row agree."""
        last = None
        deadline = time.monotonic() + TIMEOUT
        while True:
            image = subprocess.run(["import", "-window", str(window), "-depth", "8", "rgb:-"], env=self.x.env,
                                   capture_output=True, check=True, timeout=TIMEOUT).stdout
            if image == last:
                return hashlib.sha256(image).hexdigest()
            if time.monotonic() > deadline:
                self.fail("the window kept changing")
            last = image
            time.sleep(0.1)

    def start(self, wait_for_kept=True, shot=None):
        """The window's image at a start, and the kept files once it has drawn."""
        app = Program(self.x, [EXE], TITLE, self.env)
        try:
            image = self.settled_image(app.window)
            if shot:
                self.x.screenshot(os.path.join(SCREENSHOTS, shot), app.window)
            if wait_for_kept:
                wait_for(self.kept, "the matches to be kept")
            return image, self.kept()
        finally:
            app.stop()

    def use_user_configuration(self):
        folder = os.path.join(self.home, "config", "fontconfig")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "fonts.conf"), "w", encoding="utf-8") as file:
            file.write(USER_FONTS_CONF)

    def test_a_start_from_kept_matches_draws_as_one_that_asked(self):
        for user_configuration in (False, True):
            with self.subTest(user_configuration=user_configuration):
                self.fresh_home()
                if user_configuration:
                    self.use_user_configuration()
                asked, kept = self.start()
                self.assertEqual(len(kept), 1, kept.keys())
                self.assertIn("\nmatch ", next(iter(kept.values())))
                from_kept, still_kept = self.start()
                self.assertEqual(from_kept, asked)
                self.assertEqual(still_kept, kept, "matches that held were kept again")

    def test_a_user_configuration_that_appears_is_drawn_at_once(self):
        default, _ = self.start(shot="kept-fonts-default.png")
        self.use_user_configuration()
        configured, kept = self.start(shot="kept-fonts-user-configuration.png")
        self.assertNotEqual(configured, default, "the user's rendering settings were not applied")
        # The same as a start that never had matches kept.
        for name in kept:
            os.remove(os.path.join(self.cache, name))
        fresh, _ = self.start()
        self.assertEqual(configured, fresh)

    def test_a_garbled_kept_file_is_passed_over(self):
        asked, kept = self.start()
        (name, text), = kept.items()
        path = os.path.join(self.cache, name)
        garbles = {
            "answers that read as nothing": "".join(
                line.split("\t")[0] + "\tfamily:s%ZZ x:q\n" if line.startswith("match ") else line + "\n"
                for line in text.splitlines()),
            "a line cut short": text[:text.index("\nmatch ") + 20],
            "bytes that are no text": text.replace("match ", "match \xff\x00", 1),
            "no heading": text.split("\n", 1)[1],
        }
        for what, garbled in garbles.items():
            with self.subTest(what):
                with open(path, "w", encoding="utf-8", errors="surrogateescape") as file:
                    file.write(garbled)
                image, _ = self.start(wait_for_kept=False)
                self.assertEqual(image, asked)


if __name__ == "__main__":
    unittest.main()
