"""Measures Vantorel against its budgets in one run and prints the figures: the
calculation beside snprintf; start-up (to the window's map and to its first
complete frame) and idle memory beside a bare FLTK program and xcalc, in the C
locale and in a UTF-8 one (the users'), the first frame with an accessibility
bus, and the GTK 3 reference window's; the cost of a key in a line of a million
characters beside a bare FLTK text editor; the click-to-screen time of
Calculate from the timing build, also with the results area at its limit beside
the GTK 3 reference window's text view; a paste of 1 MiB into the results area
beside the same paste into that text view; and what a key in a full results
area costs with the accessibility module and a screen reader's listener on the
bus, beside the same key in a program without a bus.

Runs are interleaved, one run of each program in turn, so that drift on a
shared machine hits them alike. Each figure is the median with its spread (the
middle half of the runs); a ratio is the median of the ratios of the runs made
side by side, with its 95 % confidence interval, and a ratio budget is missed
only when the whole interval lies above it: when Vantorel really got slower, not
when the machine was busy. Exits non-zero when a budget is missed."""

import json
import math
import os
import re
import select
import signal
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "gui"))
from xsession import Program, XSession, wait_for  # noqa: E402

BUILD = sys.argv[1]
RUNS = int(os.environ.get("STARTUP_RUNS", "31"))
CLICKS = int(os.environ.get("CLICKS", "40"))
LONG_LINE_KEYS = int(os.environ.get("LONG_LINE_KEYS", "20"))
EDIT_KEYS = int(os.environ.get("EDIT_KEYS", "100"))
UTF8_LOCALE = "C.UTF-8"  # what Xlib reads as en_US.UTF-8: the Compose table and input methods of UTF-8 users
LIMIT_ROUNDS = int(os.environ.get("LIMIT_ROUNDS", "9"))
PASTE_ROUNDS = int(os.environ.get("PASTE_ROUNDS", "15"))
EDIT_ROUNDS = int(os.environ.get("EDIT_ROUNDS", "11"))
SYSTEM_PYTHON = "/usr/bin/python3"  # Debian's, which carries PyGObject

VANTOREL = os.path.join(BUILD, "ui", "vantorel")
BARE = os.path.join(BUILD, "bench", "bare_fltk")
XCALC = "/usr/bin/xcalc"  # Debian's x11-apps: a small window of plain Xlib and Xaw
GTK_REFERENCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "gtk_reference_bench.py")
LINE = "Required  Baud = 9600 Generated Baud = 9615.3846 Error = 0.1603 %\n"
FULL = (LINE * (2 ** 20 // len(LINE) + 1))[:2 ** 20]  # the results area's limit, as the GTK side fills it

BUDGETS = {
    "first_frame_ratio_c": 0.80,
    "first_frame_ratio_utf8": 0.50,
    "first_frame_xcalc_ratio_c": 1.00,
    "first_frame_xcalc_ratio_utf8": 0.80,
    "first_frame_bus_ratio": 1.10,
    "calculate_at_limit_ratio": 1.00,
    "paste_ratio": 1.00,
    "module_edit_ratio": 1.20,
    "memory_ratio": 1.20,
    "click_to_screen_ms": 2.0,
    "run_calculation_ns": 1000.0,
}


def calc_benchmark():
    out = subprocess.run([os.path.join(BUILD, "bench", "calc_benchmark"), "--benchmark_format=json",
                          "--benchmark_repetitions=5", "--benchmark_report_aggregates_only=true"],
                         capture_output=True, text=True, check=True).stdout
    medians = {}
    for entry in json.loads(out)["benchmarks"]:
        if entry.get("aggregate_name") == "median":
            medians[entry["run_name"]] = entry["real_time"]  # ns
    return medians


# ----- statistics

def spread(values):
    """Median and the middle half: (median, first quartile, third quartile)."""
    quartiles = statistics.quantiles(values, n=4, method="inclusive")
    return statistics.median(values), quartiles[0], quartiles[2]


def median_interval(values, confidence=0.95):
    """The median with a distribution-free confidence interval from order statistics."""
    ordered, n = sorted(values), len(values)
    tail = (1 - confidence) / 2
    k, below = 0, 0.0
    while True:  # the largest k with P(Binomial(n, 1/2) < k) <= tail
        below_next = below + math.comb(n, k) / 2 ** n
        if below_next > tail:
            break
        below, k = below_next, k + 1
    if k == 0:
        return statistics.median(ordered), ordered[0], ordered[-1]
    return statistics.median(ordered), ordered[k - 1], ordered[n - k]


def ratio_of_runs(numerators, denominators):
    return median_interval([a / b for a, b in zip(numerators, denominators)])


# ----- start-up

def program_env(session, locale=None, bus=None):
    """The session's display with only the locale and bus asked for."""
    env = {name: value for name, value in session.env.items()
           if name not in ("LANG", "LANGUAGE", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS")
           and not name.startswith("LC_")}
    if locale:
        env["LANG"] = locale
    if bus:
        env["DBUS_SESSION_BUS_ADDRESS"] = bus
    return env


def start_bus():
    """A private session bus, as a desktop session has, with its accessibility bus on demand."""
    daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
                              start_new_session=True)
    address = daemon.stdout.readline().decode().strip()
    if not address:
        raise RuntimeError("dbus-daemon did not start")
    return daemon, address


def stop_bus(daemon):
    # The daemon and what it started for the bus (the accessibility bus launcher).
    os.killpg(daemon.pid, signal.SIGTERM)
    daemon.wait(timeout=10)
    daemon.stdout.close()


def startup(session, bus):
    probe = os.path.join(BUILD, "bench", "startup_probe")
    variants = {
        "vantorel C": ([VANTOREL], None, None),
        "bare C": ([BARE], None, None),
        "vantorel UTF-8": ([VANTOREL], UTF8_LOCALE, None),
        "bare UTF-8": ([BARE], UTF8_LOCALE, None),
        "xcalc C": ([XCALC], None, None),
        "xcalc UTF-8": ([XCALC], UTF8_LOCALE, None),
        "bare UTF-8 without the character locale": ([BARE, "--no-locale"], UTF8_LOCALE, None),
        "vantorel UTF-8 with a bus": ([VANTOREL], UTF8_LOCALE, bus),
        "GTK 3 UTF-8": ([SYSTEM_PYTHON, GTK_REFERENCE, "window"], UTF8_LOCALE, None),
    }
    samples = {name: {"map": [], "frame": [], "kb": []} for name in variants}
    names = list(variants)
    for run in range(RUNS):
        # One run of each in turn, starting one further along each round.
        for name in names[run % len(names):] + names[:run % len(names)]:
            args, locale, address = variants[name]
            out = subprocess.run([probe, "1", *args], env=program_env(session, locale, address),
                                 capture_output=True, text=True, timeout=60, check=True).stdout
            mapped, drawn, kilobytes = out.split()
            samples[name]["map"].append(float(mapped))
            samples[name]["frame"].append(float(drawn))
            samples[name]["kb"].append(int(kilobytes))
    return samples


# ----- a key in a long line

class KeyTimer:
    """A program whose results area fill() has filled, timing bursts of keys
    typed at its end: the time of a burst, less that of the same sequence
    without it, per key. The crystal field serves a copy only once every
    earlier key is handled and drawn. Where another program of the same title
    is on screen (beside), the window is the other one, moved below it."""

    def __init__(self, session, args, title, fill, env=None, beside=None):
        self.session = session
        if beside is None:
            self.app = Program(session, args, title, env)
        else:
            self.app = Program.__new__(Program)
            self.app.session, self.app.process = session, session.run(args, env)
            pattern = f"^{re.escape(title)}$"
            self.app.window = wait_for(
                lambda: next((w for w in session.windows_named(pattern) if w != beside.app.window), None),
                f"a second window '{title}'")
            wait_for(lambda: "IsViewable" in session.command("xwininfo", "-id", str(self.app.window)),
                     "the second window to be mapped")
            session.xdotool("windowmove", self.app.window, 0, 400)
        try:
            session.focus(self.app.window)
            fill(self.app)
            self.sequence(0)  # the text laid out once
        except BaseException:
            self.app.stop()
            raise

    def sequence(self, keys):
        session, window = self.session, self.app.window
        session.focus(window)
        session.click(window, 440, 90)
        session.key("ctrl+End")
        started = time.monotonic()
        if keys:
            session.xdotool("type", "--delay", "0", "y" * keys)
        session.click(window, 72, 64)
        session.copy_with("ctrl+a", "ctrl+c")
        return time.monotonic() - started

    def key_ms(self, keys):
        return (self.sequence(keys) - self.sequence(0)) / keys * 1000

    def stop(self):
        self.app.stop()


def long_line_key_ms(session, args, title, fill, keys=LONG_LINE_KEYS, samples=3):
    """Milliseconds a typed key costs at the end of a line of a million characters."""
    timer = KeyTimer(session, args, title, fill)
    try:
        return statistics.median(timer.key_ms(keys) for _ in range(samples))
    finally:
        timer.stop()


def long_line(session):
    line = "x" * 1_000_000

    def paste(app):
        session.set_clipboard(line)
        session.click(app.window, 440, 90)
        session.key("ctrl+v")
        session.click(app.window, 72, 64)
        wait_for(lambda: session.copy_with("ctrl+a", "ctrl+c") == "4000000", "the paste to be handled")

    return (long_line_key_ms(session, [VANTOREL], "Vantorel for PIC", paste),
            long_line_key_ms(session, [BARE, "--long-line"], "Bare FLTK", lambda app: None))


# ----- a key in a full results area, with the accessibility module and without

# A client on the bus that listens as a screen reader does: to the text's
# changes and the caret, and at each move of the caret it reads the line there
# and the text's length, as a braille display's line is made.
LISTENER = """import pyatspi
def read_line(event):
    try:
        text = event.source.queryText()
        text.getTextAtOffset(event.detail1, pyatspi.TEXT_BOUNDARY_LINE_START)
        text.characterCount
    except Exception:
        pass
for event in ("object:text-changed", "object:text-selection-changed"):
    pyatspi.Registry.registerEventListener(lambda event: None, event)
pyatspi.Registry.registerEventListener(read_line, "object:text-caret-moved")
print("listening", flush=True)
pyatspi.Registry.start()
"""


def full_results_key_ms(session, bus, rounds=EDIT_ROUNDS):
    """Milliseconds a typed key costs at the end of a results area that holds
    as much text as it takes, in lines: in a program with the module on a bus
    (and a client listening there) and in one without a bus, both on screen,
    bursts taken in turn. Lists of the per-key figures of each."""
    line = "Generated Baud = 600.9615\n"
    text = line * ((1 << 20) // len(line) - 2048)  # the memo's limit, less what the keys add

    def fill(app):
        session.set_clipboard(text)
        session.click(app.window, 440, 90)
        session.key("ctrl+a", "ctrl+v")
        session.click(app.window, 72, 64)
        wait_for(lambda: session.copy_with("ctrl+a", "ctrl+c") == "4000000", "the paste to be handled")

    listener = subprocess.Popen(["/usr/bin/python3", "-c", LISTENER], env=program_env(session, None, bus),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    timers = []
    try:
        if listener.stdout.readline().strip() != "listening":
            listener.kill()
            raise RuntimeError("the listener did not start: " + listener.stderr.read().strip()[-500:])
        timers.append(KeyTimer(session, [VANTOREL], "Vantorel for PIC", fill, program_env(session, None, bus)))
        timers.append(KeyTimer(session, [VANTOREL], "Vantorel for PIC", fill, program_env(session), timers[0]))
        samples = ([], [])
        for round_ in range(rounds):
            for which in ((0, 1) if round_ % 2 == 0 else (1, 0)):
                samples[which].append(timers[which].key_ms(EDIT_KEYS))
        return samples
    finally:
        for timer in timers:
            timer.stop()
        listener.terminate()
        listener.wait(timeout=10)
        listener.stdout.close()
        listener.stderr.close()


# ----- a paste of 1 MiB, beside the GTK 3 text view

def logged_ms(app, what, timeout=60):
    """The next figure the timing build logs for what, in milliseconds."""
    deadline = time.monotonic() + timeout
    prefix = f"{what}-to-screen-us ".encode()
    while time.monotonic() < deadline:
        ready, _, _ = select.select([app.process.stderr], [], [], max(0.0, deadline - time.monotonic()))
        if not ready:
            break
        line = app.process.stderr.readline()
        if not line:
            break
        if line.startswith(prefix):
            return int(line[len(prefix):]) / 1000.0
    raise RuntimeError(f"the program logged no {what} time")


def paste_beside_gtk(session, rounds=PASTE_ROUNDS):
    """A paste of 1 MiB from the clipboard (xclip owns it) into the emptied
    results area, Ctrl+V to the settled screen, in Vantorel (its timing build)
    and in the GTK 3 reference window's text view, rounds taken in turn: the
    milliseconds of each (GTK's to its first frame of the text as it then
    stays), and GTK's to its idle layout of the whole text done (after which
    only its scroll bar changes)."""
    gtk = Program(session, [SYSTEM_PYTHON, GTK_REFERENCE, "paste"], "GTK 3 reference")
    app = None
    try:
        app = Program(session, [VANTOREL], "Vantorel for PIC")
        vantorel, reference, laid_out = [], [], []

        def paste_in(program, point):
            session.focus(program.window)
            session.click(program.window, *point)
            session.key("ctrl+a", "Delete", "ctrl+v")

        def in_vantorel():
            paste_in(app, (440, 90))
            vantorel.append(logged_ms(app, "paste"))

        def in_gtk():
            paste_in(gtk, (gtk_results["width"] - 60, 40))
            ready, _, _ = select.select([gtk.process.stdout], [], [], 60)
            answer = gtk.process.stdout.readline().split() if ready else []
            if not answer:
                raise RuntimeError("the GTK 3 reference window timed no paste")
            reference.append(float(answer[0]))
            laid_out.append(float(answer[1]))

        gtk_results = session.geometry(gtk.window)
        session.set_clipboard(FULL)
        for round_ in range(rounds):
            for step in ((in_vantorel, in_gtk) if round_ % 2 == 0 else (in_gtk, in_vantorel)):
                step()
        return vantorel, reference, laid_out
    finally:
        if app is not None:
            app.stop()
        gtk.stop()


# ----- click to screen

def click_times(err):
    return [int(m) / 1000.0 for m in re.findall(rb"click-to-screen-us (\d+)", err)]


def click_to_screen(session):
    app = Program(session, [VANTOREL], "Vantorel for PIC")
    try:
        for _ in range(CLICKS):
            session.click(app.window, 172, 140)
        session.click(app.window, 440, 90)
        wait_for(lambda: session.copy_with("ctrl+a", "ctrl+c").startswith("Required"), "the lines")
    finally:
        app.process.terminate()
        _, err = app.process.communicate(timeout=10)
    times = click_times(err)
    if len(times) < CLICKS:
        raise RuntimeError(f"only {len(times)} of {CLICKS} clicks were logged")
    return statistics.median(times), max(times)


def calculate_at_limit(session):
    """Calculate with the results area full (1 MiB), in Vantorel and in the GTK 3
    reference window's text view, rounds taken in turn: milliseconds of each."""
    vantorel, gtk = [], []
    app = Program(session, [VANTOREL], "Vantorel for PIC")
    try:
        for _ in range(LIMIT_ROUNDS):
            session.set_clipboard(FULL)
            session.click(app.window, 440, 90)
            session.key("ctrl+a", "ctrl+v")
            session.click(app.window, 72, 64)  # the field copies only once the paste is handled
            wait_for(lambda: session.copy_with("ctrl+a", "ctrl+c") == "4000000", "the paste to be handled")
            session.click(app.window, 172, 140)
            out = subprocess.run([SYSTEM_PYTHON, GTK_REFERENCE, "calculate", "1"], env=session.env,
                                 capture_output=True, text=True, timeout=120, check=True).stdout
            gtk.extend(float(line) for line in out.split())
        session.click(app.window, 440, 90)
        wait_for(lambda: session.copy_with("ctrl+a", "ctrl+c").startswith("Required"), "the lines")
    finally:
        app.process.terminate()
        _, err = app.process.communicate(timeout=10)
    vantorel = click_times(err)
    if len(vantorel) != LIMIT_ROUNDS:
        raise RuntimeError(f"{len(vantorel)} of {LIMIT_ROUNDS} clicks at the limit were logged")
    return vantorel, gtk


# ----- report

def ms(values, digits=1):
    median, low, high = spread(values)
    return f"{median:.{digits}f} ms ({low:.{digits}f}–{high:.{digits}f})"


def ratio_text(interval):
    median, low, high = interval
    return f"{median:.2f}x [{low:.2f}–{high:.2f}]"


def main():
    calc = calc_benchmark()
    session = XSession()
    daemon, bus = start_bus()
    try:
        start = startup(session, bus)
        key_ms, bare_key_ms = long_line(session)
        module_keys, no_module_keys = full_results_key_ms(session, bus)
        paste_v, paste_gtk, paste_gtk_laid_out = paste_beside_gtk(session)
        click_median, click_max = click_to_screen(session)
        limit_v, limit_gtk = calculate_at_limit(session)
    finally:
        stop_bus(daemon)
        session.close()

    v_c, b_c = start["vantorel C"], start["bare C"]
    v_u, b_u = start["vantorel UTF-8"], start["bare UTF-8"]
    x_c, x_u = start["xcalc C"], start["xcalc UTF-8"]
    b_n, v_bus = start["bare UTF-8 without the character locale"], start["vantorel UTF-8 with a bus"]
    gtk_u = start["GTK 3 UTF-8"]
    intervals = {
        "first_frame_ratio_c": ratio_of_runs(v_c["frame"], b_c["frame"]),
        "first_frame_ratio_utf8": ratio_of_runs(v_u["frame"], b_u["frame"]),
        "first_frame_xcalc_ratio_c": ratio_of_runs(v_c["frame"], x_c["frame"]),
        "first_frame_xcalc_ratio_utf8": ratio_of_runs(v_u["frame"], x_u["frame"]),
        "first_frame_bus_ratio": ratio_of_runs(v_bus["frame"], v_u["frame"]),
        "calculate_at_limit_ratio": ratio_of_runs(limit_v, limit_gtk),
        "paste_ratio": ratio_of_runs(paste_v, paste_gtk),
        "module_edit_ratio": ratio_of_runs(module_keys, no_module_keys),
    }
    memory = (statistics.median(v_c["kb"]), statistics.median(b_c["kb"]))
    figures = {
        "run_calculation_ns": calc["BM_RunCalculation"],
        "memory_ratio": memory[0] / memory[1],
        "click_to_screen_ms": click_median,
    }
    fixed_point = calc["BM_FixedPointText"] / calc["BM_SnprintfBaseline"]
    portable = calc["BM_ArithmeticExact"] / calc.get("BM_ArithmeticInt128", float("nan"))
    arithmetic = calc["BM_ArithmeticExact"] / calc.get("BM_ArithmeticX87", float("nan"))
    n = f"median of {RUNS} (middle half)"

    rows = [
        ("RunCalculation", f"{calc['BM_RunCalculation']:.0f} ns", "< 1000 ns"),
        ("FixedPointText / snprintf(\"%.4f\")",
         f"{calc['BM_FixedPointText']:.0f} / {calc['BM_SnprintfBaseline']:.0f} ns = {fixed_point:.2f}x", "(reported)"),
        ("CalculateBaud + 4 fixed-point numbers, portable 128-bit steps / unsigned __int128",
         f"{calc['BM_ArithmeticExact']:.0f} / {calc.get('BM_ArithmeticInt128', float('nan')):.0f} ns = {portable:.2f}x",
         "(reported)"),
        ("CalculateBaud + 4 fixed-point numbers, exact integers / x87 long double",
         f"{calc['BM_ArithmeticExact']:.0f} / {calc.get('BM_ArithmeticX87', float('nan')):.0f} ns = {arithmetic:.2f}x",
         "(reported)"),
        (f"First complete frame, C locale, {n}",
         f"{ms(v_c['frame'])} / {ms(b_c['frame'])} = {ratio_text(intervals['first_frame_ratio_c'])}", "<= 0.80x"),
        (f"First complete frame, {UTF8_LOCALE} (the users'), {n}",
         f"{ms(v_u['frame'])} / {ms(b_u['frame'])} = {ratio_text(intervals['first_frame_ratio_utf8'])}",
         "<= 0.50x"),
        (f"First complete frame / xcalc's, C locale, {n}",
         f"{ms(v_c['frame'])} / {ms(x_c['frame'])} = {ratio_text(intervals['first_frame_xcalc_ratio_c'])}",
         "<= 1.00x"),
        (f"First complete frame / xcalc's, {UTF8_LOCALE}, {n}",
         f"{ms(v_u['frame'])} / {ms(x_u['frame'])} = {ratio_text(intervals['first_frame_xcalc_ratio_utf8'])}",
         "<= 0.80x"),
        (f"First frame with an accessibility bus / without, {UTF8_LOCALE}",
         f"{ms(v_bus['frame'])} / {ms(v_u['frame'])} = {ratio_text(intervals['first_frame_bus_ratio'])}", "<= 1.10x"),
        (f"Window mapped, C locale / {UTF8_LOCALE}",
         f"{ms(v_c['map'])} / {ms(v_u['map'])} (bare FLTK: {ms(b_c['map'])} / {ms(b_u['map'])})", "(reported)"),
        (f"Bare FLTK's first frame in {UTF8_LOCALE}, with / without the character locale and input method",
         f"{ms(b_u['frame'])} / {ms(b_n['frame'])}", "(reported)"),
        (f"GTK 3 reference window's first frame (Python), {UTF8_LOCALE}", ms(gtk_u["frame"]), "(reported)"),
        ("Idle resident memory, C locale, median",
         f"{memory[0]:.0f} / {memory[1]:.0f} kB = {figures['memory_ratio']:.2f}x", "<= 1.20x"),
        (f"A key at the end of a line of 10^6 characters, wrapped, median of 3 x {LONG_LINE_KEYS} keys",
         f"{key_ms:.0f} ms / {bare_key_ms:.0f} ms (bare Fl_Text_Editor, same wrap)", "(reported)"),
        (f"A key at the end of a full results area (1 MiB in lines), accessibility module with a listener / no bus, "
         f"{EDIT_ROUNDS} bursts of {EDIT_KEYS} keys each",
         f"{ms(module_keys, 2)} / {ms(no_module_keys, 2)} = {ratio_text(intervals['module_edit_ratio'])}", "<= 1.20x"),
        ("Calculate click to lines on screen, median of " + str(CLICKS),
         f"{click_median:.3f} ms (max {click_max:.3f} ms)", "< 2 ms"),
        (f"Calculate with the results area at its limit (1 MiB), median of {LIMIT_ROUNDS}, / GTK 3 text view",
         f"{ms(limit_v)} / {ms(limit_gtk)} = {ratio_text(intervals['calculate_at_limit_ratio'])}", "<= 1.00x"),
        (f"Paste 1 MiB into the emptied results area, Ctrl+V to the settled screen, median of {PASTE_ROUNDS} "
         "/ GTK 3 text view",
         f"{ms(paste_v)} / {ms(paste_gtk)} = {ratio_text(intervals['paste_ratio'])}", "<= 1.00x"),
        ("The same paste in the GTK 3 text view to its idle layout of the whole text done", ms(paste_gtk_laid_out),
         "(reported)"),
    ]
    print("| measure | Vantorel / baseline | budget |")
    print("|---|---|---|")
    for row in rows:
        print("| " + " | ".join(row) + " |")
    print("ratios: median of the side-by-side runs [95 % confidence interval]; times: median (middle half)")

    missed = [name for name, limit in BUDGETS.items()
              if (intervals[name][1] > limit if name in intervals else
                  figures[name] > limit if name.endswith("ratio") else figures[name] >= limit)]
    for name, (median, _, _) in intervals.items():
        if median > BUDGETS[name] and name not in missed:
            print(f"note: {name} {median:.2f}x is over {BUDGETS[name]}x, within the noise of this run")
    if missed:
        print("budgets missed: " + ", ".join(missed))
        return 1
    print("all budgets held")
    return 0


def one_row(part):
    """Only the key with and without the module (bench/run.sh edit) or only the
    paste beside the GTK 3 text view (bench/run.sh paste)."""
    session = XSession()
    daemon, bus = start_bus() if part == "edit" else (None, None)
    try:
        if part == "edit":
            ours, theirs = full_results_key_ms(session, bus)
            name, what = "module_edit_ratio", "A key at the end of a full results area, module with a listener / no bus"
        else:
            ours, theirs, _ = paste_beside_gtk(session)
            name, what = "paste_ratio", "Paste 1 MiB, Vantorel / GTK 3 text view"
    finally:
        if daemon is not None:
            stop_bus(daemon)
        session.close()
    interval = ratio_of_runs(ours, theirs)
    print(f"{what}: {ms(ours, 2)} / {ms(theirs, 2)} = {ratio_text(interval)} (budget {BUDGETS[name]:.2f}x)")
    return 0 if interval[1] <= BUDGETS[name] else 1


if __name__ == "__main__":
    sys.exit(one_row(sys.argv[2]) if sys.argv[2:] in (["edit"], ["paste"]) else main())
