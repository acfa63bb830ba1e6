"""Installation and the Debian package: the desktop entry and metainfo validate,
an install into a temporary prefix holds every file, and the built package
installs and starts the program on a real (virtual) display."""

import glob
import os
import shutil
import subprocess
import tempfile
import unittest

from xsession import Program, XSession, tools_missing

BUILD = os.environ["VANTOREL_BUILD_DIR"]
SOURCE = os.environ["VANTOREL_SOURCE_DIR"]
APP_ID = "io.vantorel.Vantorel"
INSTALLED = [
    "bin/vantorel",
    "lib/vantorel/vantorel-access.so",
    f"share/applications/{APP_ID}.desktop",
    f"share/metainfo/{APP_ID}.metainfo.xml",
    f"share/icons/hicolor/scalable/apps/{APP_ID}.svg",
    f"share/icons/hicolor/48x48/apps/{APP_ID}.png",
    f"share/icons/hicolor/32x32/apps/{APP_ID}.png",
    f"share/icons/hicolor/16x16/apps/{APP_ID}.png",
    "share/doc/vantorel/copyright",
]


def run(*args, **kwargs):
    return subprocess.run(list(args), capture_output=True, text=True, stdin=subprocess.DEVNULL, **kwargs)


class PackagingTest(unittest.TestCase):
    def test_desktop_entry_validates(self):
        result = run("desktop-file-validate", os.path.join(SOURCE, "packaging", f"{APP_ID}.desktop"))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stdout + result.stderr, "")

    def test_metainfo_validates(self):
        result = run("appstreamcli", "validate", "--no-net",
                     os.path.join(SOURCE, "packaging", f"{APP_ID}.metainfo.xml"))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        with open(os.path.join(SOURCE, "packaging", f"{APP_ID}.metainfo.xml"), encoding="utf-8") as metainfo:
            self.assertIn("<project_license>MIT</project_license>", metainfo.read())

    def test_install_into_a_prefix_holds_every_file(self):
        with tempfile.TemporaryDirectory() as prefix:
            result = run("cmake", "--install", BUILD, "--prefix", prefix)
            self.assertEqual(result.returncode, 0, result.stderr)
            for path in INSTALLED:
                self.assertTrue(os.path.isfile(os.path.join(prefix, path)), path)
            self.assertTrue(os.access(os.path.join(prefix, "bin/vantorel"), os.X_OK))
            with open(os.path.join(prefix, "share/doc/vantorel/copyright"), encoding="utf-8") as copyright:
                text = copyright.read()
            self.assertIn("MIT License", text)
            self.assertIn("The Vantorel developers", text)

    @unittest.skipUnless(os.geteuid() == 0, "installing a package needs root")
    def test_package_installs_and_starts(self):
        missing = tools_missing()
        self.assertEqual(missing, [])
        with tempfile.TemporaryDirectory() as out:
            os.chmod(out, 0o755)  # apt reads local packages as an unprivileged user
            result = run("cpack", "-B", out, cwd=BUILD)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            debs = glob.glob(os.path.join(out, "vantorel_*.deb"))
            self.assertEqual(len(debs), 1, debs)
            fields = run("dpkg-deb", "-f", debs[0], "Depends").stdout
            for dependency in ("fonts-liberation", "fonts-dejavu-core", "libfltk1.3", "libx11-6", "libxft2",
                               "libstdc++6"):
                self.assertIn(dependency, fields)
            if shutil.which("vantorel") and run("dpkg", "-s", "vantorel").returncode != 0:
                self.skipTest("another vantorel is on PATH")
            env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
            result = run("apt-get", "install", "-y", "--no-install-recommends", debs[0], env=env)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            try:
                for path in INSTALLED:
                    self.assertTrue(os.path.isfile(os.path.join("/usr", path)), path)
                session = XSession()
                try:
                    app = Program(session, ["/usr/bin/vantorel"], "Vantorel for PIC")
                    try:
                        session.click(app.window, 172, 140)
                        session.click(app.window, 440, 90)
                        self.assertTrue(session.copy_with("ctrl+a", "ctrl+c").startswith("Required  Baud = 600\n"))
                    finally:
                        app.stop()
                finally:
                    session.close()
            finally:
                run("dpkg", "-r", "vantorel")


if __name__ == "__main__":
    unittest.main(verbosity=2)
