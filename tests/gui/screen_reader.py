"""Debian's screen reader Orca on a test display, to hear what it says. It runs
inside the private D-Bus session that the test runs in (dbus-run-session), with
the accessibility bus, speech-dispatcher and espeak-ng on ALSA's null device (no
sound), and openbox, with a fresh user's settings. What Orca would speak is read
from its debug log, where every utterance is a "SPEECH OUTPUT" line."""

import os
import re
import shutil
import subprocess
import tempfile
import time

from xsession import SLOWER, TIMEOUT, TimedOut, wait_for

# The log's records: a time stamp and a text whose further lines are indented.
RECORD = re.compile(r"^\d\d:\d\d:\d\d\.\d+ - ")
CONTINUED = " " * 18
# What Orca speaks (the text, then the voice it speaks in) and what its say-all
# reads, of which object (Orca 43 logs it in brackets, Orca 48 as a Python
# object), from which offset to which.
UTTERANCE = re.compile(r"SPEECH OUTPUT: '(.*?)'(?: voice=\w+)? ?(?:\{.*\}|\[.*\])", re.DOTALL)
SAID_ALL = re.compile(r"DEFAULT:? SAY ALL: (?:\[.*?\]|<.*?>) '(.*?)' \(\d+-\d+, current: \d+\)", re.DOTALL)
# A key press that Orca was handed.
KEY_PRESS = re.compile(r"^vvvvv PROCESS ATSPI_KEY_PRESSED_EVENT: ")
# What speech-dispatcher was given to speak: Orca's words as they are heard
# (a lone space of the text, say, is spoken "space"), marked up; or one
# character or key, which Orca 48 hands to speech-dispatcher's own commands
# for them (which name it) instead.
SPOKEN_ALOUD = re.compile(r"SPEECH DISPATCHER: Speaking '<speak>(.*?)</speak>'", re.DOTALL)
SPOKEN_AS = re.compile(r"SPEECH DISPATCHER: Speaking '(.*)' as (char|key)", re.DOTALL)
MARK = re.compile(r"<mark name=\"[^\"]*\"/>")
# Orca's echo of a key follows this record (Orca 43 puts a space after the
# key's name, Orca 48 does not).
ECHO = "DEFAULT: Presenting keyboard event"
# Orca 48 moving its focus without presenting the object.
SILENT_FOCUS = re.compile(r"FOCUS MANAGER: Changing locus of focus from .* to .*\. Notify: False")
# Where Orca starts and ends handling an event of an object (Orca 48's words),
# and the states of the object it handles.
EVENT_START = re.compile(r"^vvvvv START PRIORITY-\d+ OBJECT EVENT (\S+)")
EVENT_END = re.compile(r"^\^\^\^\^\^ FINISHED PRIORITY-\d+ OBJECT EVENT")
SOURCE_STATES = re.compile(r"^EVENT SOURCE:.*?\bstates='([^']*)'", re.DOTALL)
# What Orca 48 logs every two seconds while it has nothing to do.
HOUSEKEEPING = re.compile(r" - GENERATOR: Clearing cache\.$")

# Orca writes its debug log through a buffered file; the settings folder's
# customizations, which Orca runs at start-up, make it write line by line.
CUSTOMIZATIONS = """import orca.debug
orca.debug.debugFile.reconfigure(line_buffering=True)
"""
# Orca 48 keeps what it learnt of an object (its label, relations, attributes,
# last known name, selection) in tables keyed by hash(), which for an AT-SPI
# object is its address in Orca's memory; an object Orca lets go of (those of
# a program that has ended) leaves its entries behind, and its address goes to
# the next object made, which inherits them: a new window's button is read
# with a gone program's label ("BRGH Calculate button"), and a text takes
# another's "toolkit:gtk" and with it GTK's script. Every object that Orca
# hashes is kept for the session, so that an address names one object, as the
# tables take it to.
KEEP_HASHED_OBJECTS = """import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402
_address = Atspi.Accessible.__hash__
_kept = {}


def _hash_keeping_the_object(accessible):
    address = _address(accessible)
    _kept.setdefault(address, accessible)
    return address


Atspi.Accessible.__hash__ = _hash_keeping_the_object
"""
# Mouse review: Orca reads what the pointer rests on.
MOUSE_REVIEW = """import orca.settings
orca.settings.enableMouseReview = True
"""

# Debian's Orca, run as its own script does, but beside other Orcas: Orca
# refuses to start while any process of the same user on the machine is named
# "orca", a check for one desktop session that would make test runs of other
# sessions stop this one or be stopped by it. This one has a D-Bus session, a
# display and settings of its own, and is named python3.
LAUNCHER = """import sys
sys.argv[0] = "orca"
script = {"__name__": "orca_in_a_test_session", "__file__": "/usr/bin/orca"}
with open("/usr/bin/orca") as source:
    exec(compile(source.read(), "/usr/bin/orca", "exec"), script)
script["otherOrcas"] = lambda: []
sys.exit(script["main"]())
"""

SPEECHD_CONF = """AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
"""


class Orca:
    """Orca, openbox and speech on the display of session x (an XSession)."""

    def __init__(self, x, keep_log=None, mouse_review=False):
        """keep_log: where to copy Orca's debug log when it closes; mouse_review:
        whether Orca reads what the pointer rests on."""
        self.x = x
        self.keep_log = keep_log
        self.folder = tempfile.TemporaryDirectory(prefix="orca-")
        config, prefs = (os.path.join(self.folder.name, name) for name in ("config", "prefs"))
        os.makedirs(os.path.join(config, "speech-dispatcher"))
        os.makedirs(prefs)
        with open(os.path.join(config, "speech-dispatcher", "speechd.conf"), "w") as conf:
            conf.write(SPEECHD_CONF)
        with open(os.path.join(prefs, "orca-customizations.py"), "w") as customizations:
            customizations.write(CUSTOMIZATIONS + KEEP_HASHED_OBJECTS + (MOUSE_REVIEW if mouse_review else ""))
        self.log = os.path.join(self.folder.name, "orca.log")
        # speech-dispatcher, which Orca starts, keeps its socket in the session's
        # runtime folder and reads its settings from here; GSettings stay in memory.
        self.env = dict(x.private_session_bus(), XDG_CONFIG_HOME=config, GSETTINGS_BACKEND="memory")
        self.processes = []
        ready = os.path.join(self.folder.name, "openbox-ready")
        self._start(["openbox", "--sm-disable", "--startup", f"touch {ready}"])
        wait_for(lambda: os.path.exists(ready), "openbox to manage the screen")
        x.command("xset", "r", "off")  # keys are held down a while (press_held): none repeats
        self.orca = self._start(["/usr/bin/python3", "-c", LAUNCHER, "--user-prefs", prefs, "--debug-file", self.log])
        try:
            wait_for(lambda: "Screen reader on." in self.spoken(0), "Orca to say that it is on", timeout=6 * TIMEOUT)
        except TimedOut:
            self.orca.terminate()
            output = b"".join(self.orca.communicate(timeout=TIMEOUT)).decode(errors="replace")
            raise TimedOut("Orca did not start; its log ends:\n" + "\n".join(self._lines()[-30:]) +
                           "\nand it wrote:\n" + output[-3000:]) from None

    def _start(self, args):
        process = self.x.run(args, self.env)
        self.processes.append(process)
        return process

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=TIMEOUT)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
            process.stdout.close()
            process.stderr.close()
        if self.keep_log:
            os.makedirs(os.path.dirname(self.keep_log), exist_ok=True)
            shutil.copyfile(self.log, self.keep_log)
        # speech-dispatcher was started by Orca and outlives it; its pid file says which it is.
        pid_file = os.path.join(self.env["XDG_RUNTIME_DIR"], "speech-dispatcher", "pid", "speech-dispatcher.pid")
        try:
            with open(pid_file) as pid:
                os.kill(int(pid.read().strip()), 15)
        except (OSError, ValueError):
            pass
        self.folder.cleanup()

    def alive(self):
        return self.orca.poll() is None

    # ----- the log

    def _lines(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as log:
                return log.read().splitlines()
        except FileNotFoundError:  # Orca has not opened it yet
            return []

    def mark(self):
        """Where the log stands now: what is said from here on is after the mark."""
        return len(self._lines())

    def records(self, since):
        """The log's records after a mark: each a time-stamped line with the lines
        that continue it, or a line of its own."""
        records = []
        for line in self._lines()[since:]:
            if records and line.startswith(CONTINUED) and RECORD.match(records[-1]):
                records[-1] += "\n" + line[len(CONTINUED):]
            else:
                records.append(line)
        return records

    def _utterances(self, since):
        """The utterances after a mark, each with whether it is the echo of a key
        and whether it is aside: of the selection of a text that does not have
        the focus, or of a focus on an object no longer shown, and Orca's reading
        of the focus that comes back from it."""
        utterances = []
        echo = False
        event, states, number = None, None, 0
        aside_events, back = set(), False
        for record in self.records(since):
            text = RECORD.sub("", record, count=1)
            started = EVENT_START.match(text)
            if started:
                event, states, number = started.group(1), None, number + 1
            elif EVENT_END.match(text):
                event, states = None, None
            elif event and states is None and SOURCE_STATES.match(text):
                states = SOURCE_STATES.match(text).group(1).split(", ")
                if event == "OBJECT:TEXT-SELECTION-CHANGED" and "focused" not in states:
                    aside_events.add(number)
                elif event == "OBJECT:STATE-CHANGED:FOCUSED" and "showing" not in states:
                    aside_events.add(number)
                    back = True
                elif event == "OBJECT:STATE-CHANGED:FOCUSED" and back:
                    aside_events.add(number)
                    back = False
            if text.startswith(ECHO):
                echo = True
            match = UTTERANCE.fullmatch(text) or SAID_ALL.fullmatch(text)
            if match:
                utterances.append((match.group(1), echo, event is not None and number in aside_events))
                echo = False
        return utterances

    def spoken(self, since):
        """The utterances after a mark, in order."""
        return [utterance for utterance, _, _ in self._utterances(since)]

    def said(self, since):
        """What Orca said after a mark of its own, besides its echo of the keys
        and what is aside (Orca 48's words): what it tells of the selection of a
        text that does not have the focus (GTK's entry gives its selection up
        when another text takes the primary selection), and of a focus on an
        object no longer shown, with its reading of the focus that comes back
        from there (GTK tells its popup menu focused once more as it goes, at
        times after its window's activation)."""
        return [utterance for utterance, echo, aside in self._utterances(since) if not (echo or aside)]

    def focus_moved_silently(self, since):
        """Whether Orca moved its focus after a mark without presenting the object
        (Orca 48 does so as it handles a key, to the focus of the active window)."""
        return any(SILENT_FOCUS.search(record) for record in self.records(since))

    def aloud(self, since):
        """What speech-dispatcher was given to speak after a mark, one text an
        utterance, as it is heard: a text, or a character or a key given as such
        ("char ' '")."""
        heard = []
        for record in self.records(since):
            text = RECORD.sub("", record, count=1)
            match = SPOKEN_ALOUD.match(text)
            if match:
                heard.append(MARK.sub("", match.group(1)))
                continue
            match = SPOKEN_AS.match(text)
            if match:
                heard.append(f"{match.group(2)} {match.group(1)!r}")
        return heard

    def keys_heard(self, since):
        """How many key presses Orca was handed after a mark."""
        return sum(1 for record in self.records(since) if KEY_PRESS.match(record))

    def wait_idle(self, quiet=0.5):
        """Waits until Orca has handled what it was told: its log has not grown,
        but for its own housekeeping, for quiet seconds on a desktop, and as many
        times longer as the machine is slower (a slow program tells Orca later
        what a key changed). A listener, too, waits for the speech to end before
        the next key, and what Orca says depends on it."""
        quiet *= SLOWER
        state = {"length": -1, "since": 0.0}

        def idle():
            length, now = sum(1 for line in self._lines() if not HOUSEKEEPING.search(line)), time.monotonic()
            if length != state["length"]:
                state.update(length=length, since=now)
            return now - state["since"] >= quiet

        wait_for(idle, "Orca to finish what it is doing", interval=0.05)

    def press_held(self, *keys):
        """Presses keys one after another, each held down until Orca has handled
        what it did, then let go. Orca 48 judges a caret move by the last key it
        was told of: a key let go before the program's news of the move reaches
        Orca (at once on a desktop, seconds later on a machine many times
        slower, for a GTK window as for ours) is taken for another's, and a
        Ctrl+Home is read as a move by one character."""
        for key in keys:
            self.x.xdotool("keydown", key)
            self.wait_idle()
            self.x.xdotool("keyup", key)

    def wait_said(self, since, *patterns):
        """Waits until what Orca said after the mark, one utterance a line, matches
        the regular expressions one after another (^ and $ at the utterances'
        lines), and returns the utterances up to the last match."""
        expressions = [re.compile(pattern, re.MULTILINE) for pattern in patterns]

        def said():
            utterances = self.spoken(since)
            spoken = "\n".join(utterances)
            position = 0
            for expression in expressions:
                match = expression.search(spoken, position)
                if match is None:
                    return None
                position = match.end()
            return utterances[:spoken.count("\n", 0, position) + 1]

        try:
            return wait_for(said, f"Orca to say {patterns}")
        except TimedOut as timed_out:
            raise TimedOut(f"{timed_out}; it said {self.spoken(since)}") from None
