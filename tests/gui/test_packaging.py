"""Installation and the Debian package: the desktop entry and metainfo validate,
the version is recorded alike everywhere, an install into a temporary prefix holds
every file, and the package that scripts/package.sh builds for this architecture
passes lintian and hardening-check, installs and starts the program on a real
(virtual) display."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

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
    "share/doc/vantorel/behaviour.md.gz",
    "share/doc/vantorel/window.png",
    "share/man/man1/vantorel.1.gz",
]
# What only the Debian package carries, from debian/: never in a prefix install.
DEBIAN_ONLY = [
    "share/doc/vantorel/changelog.Debian.gz",
    "share/lintian/overrides/vantorel",
]


def run(*args, **kwargs):
    return subprocess.run(list(args), capture_output=True, text=True, stdin=subprocess.DEVNULL, **kwargs)


def project_version():
    with open(os.path.join(SOURCE, "CMakeLists.txt"), encoding="utf-8") as cmake:
        return re.search(r"project\(Vantorel VERSION ([0-9.]+)", cmake.read()).group(1)


class PackagingTest(unittest.TestCase):
    def test_desktop_entry_validates(self):
        result = run("desktop-file-validate", os.path.join(SOURCE, "packaging", f"{APP_ID}.desktop"))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stdout + result.stderr, "")

    def test_metainfo_validates(self):
        result = run("appstreamcli", "validate", "--no-net",
                     os.path.join(SOURCE, "packaging", f"{APP_ID}.metainfo.xml"))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        component = ElementTree.parse(os.path.join(SOURCE, "packaging", f"{APP_ID}.metainfo.xml")).getroot()
        self.assertEqual(component.findtext("project_license"), "MIT")
        # What software centres match a device against.
        self.assertEqual({c.text for c in component.findall("supports/control")}, {"keyboard", "pointing"})
        self.assertEqual({d.get("side") for d in component.findall("requires/display_length")}, {"longest", "shortest"})

    def test_the_version_is_recorded_alike_everywhere(self):
        # A release entry for the version built, and the package changelog's newest
        # entry the first packaging of it.
        version = project_version()
        component = ElementTree.parse(os.path.join(SOURCE, "packaging", f"{APP_ID}.metainfo.xml")).getroot()
        releases = component.findall("releases/release")
        self.assertEqual(releases[0].get("version"), version)
        self.assertIsNotNone(releases[0].find("description"))
        changelog = run("dpkg-parsechangelog", "-l", os.path.join(SOURCE, "debian", "changelog"), "-S", "Version")
        self.assertEqual(changelog.returncode, 0, changelog.stderr)
        self.assertEqual(changelog.stdout.strip(), f"{version}-1")

    def test_install_into_a_prefix_holds_every_file(self):
        with tempfile.TemporaryDirectory() as prefix:
            result = run("cmake", "--install", BUILD, "--prefix", prefix)
            self.assertEqual(result.returncode, 0, result.stderr)
            for path in INSTALLED:
                self.assertTrue(os.path.isfile(os.path.join(prefix, path)), path)
            for path in DEBIAN_ONLY:
                self.assertFalse(os.path.exists(os.path.join(prefix, path)), path)
            self.assertTrue(os.access(os.path.join(prefix, "bin/vantorel"), os.X_OK))
            with open(os.path.join(prefix, "share/doc/vantorel/copyright"), encoding="utf-8") as copyright:
                text = copyright.read()
            self.assertIn("MIT License", text)
            self.assertIn("The Vantorel developers", text)

    @unittest.skipUnless(os.geteuid() == 0, "installing a package needs root")
    def test_package_passes_debians_checks_installs_and_starts(self):
        missing = tools_missing() + [tool for tool in ("lintian", "hardening-check") if shutil.which(tool) is None]
        self.assertEqual(missing, [])
        architecture = run("dpkg", "--print-architecture").stdout.strip()
        result = run("bash", os.path.join(SOURCE, "scripts", "package.sh"))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        deb = os.path.join(SOURCE, "build", "package", f"vantorel_{project_version()}-1_{architecture}.deb")
        self.assertTrue(os.path.isfile(deb), result.stdout)
        self.assertEqual(run("dpkg-deb", "-f", deb, "Architecture").stdout.strip(), architecture)
        fields = run("dpkg-deb", "-f", deb, "Depends").stdout
        for dependency in ("fonts-liberation", "fonts-dejavu-core", "libfltk1.3", "libx11-6", "libxft2",
                           "libstdc++6"):
            self.assertIn(dependency, fields)
        # No maintainer scripts: the private module needs no ldconfig.
        control = run("sh", "-c", f"dpkg-deb --ctrl-tarfile '{deb}' | tar -t").stdout.split()
        self.assertEqual([name for name in control if name.endswith(("postinst", "postrm"))], [], control)
        # lintian as Debian runs it: no error and no warning (information is shown, not counted).
        lint = run("lintian", "--info", deb)
        tags = [line for line in lint.stdout.splitlines() if re.match(r"^[EW]: ", line)]
        self.assertEqual(tags, [], lint.stdout)

        if shutil.which("vantorel") and run("dpkg", "-s", "vantorel").returncode != 0:
            self.skipTest("another vantorel is on PATH")
        os.chmod(os.path.dirname(deb), 0o755)  # apt reads local packages as an unprivileged user
        env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        result = run("apt-get", "install", "-y", "--no-install-recommends", deb, env=env)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        try:
            for path in INSTALLED + DEBIAN_ONLY:
                self.assertTrue(os.path.isfile(os.path.join("/usr", path)), path)
            # Every hardening feature, control-flow protection where the CPU has
            # it: CET on x86, branch protection (BTI and pointer authentication) on
            # arm64, which Debian 13's hardening-check looks for on every
            # architecture. The module's only fortifiable calls are copies whose
            # sizes are known at run time alone, which hardening-check takes for
            # unprotected ones (its manual names this false alarm).
            x86, arm64 = architecture in ("amd64", "i386"), architecture == "arm64"
            usage = run("hardening-check", "--help")
            for path, exempt in (("/usr/bin/vantorel", []), ("/usr/lib/vantorel/vantorel-access.so", ["--nofortify"])):
                options = exempt + ([] if x86 else ["--nocfprotection"])
                if not arm64 and "--nobranchprotection" in usage.stdout + usage.stderr:
                    options.append("--nobranchprotection")
                check = run("hardening-check", *options, path)
                self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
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
