"""Measures Vantorel against its budgets in one run and prints the figures: the
calculation beside snprintf; start-up (to the window's map and to its first
frame) and idle memory beside a bare FLTK program, in the C locale and in a
UTF-8 one (the users'), and the first frame with an accessibility bus; the cost
of a key in a line of a million characters beside a bare FLTK text editor; and
the click-to-screen time of Calculate from the timing build; and what an edit
in a full results area costs with the accessibility module and a screen
reader's listener on the bus, beside the same edit without a bus.

Start-up runs are interleaved, one run of each program in turn, so that drift on
a shared machine hits them alike. Each figure is the median with its spread (the
middle half of the runs); a ratio is the median of the ratios of the runs made
side by side, with its 95 % confidence interval, and a ratio budget is missed
only when the whole interval lies above it: when Vantorel really got slower, not
when the machine was busy. Exits non-zero when a budget is missed."""

import json
import math
import os
import re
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
WHITE_POINT = (370, 40)  # inside the results area, which the first frame paints white

VANTOREL = os.path.join(BUILD, "ui", "vantorel")
BARE = os.path.join(BUILD, "bench", "bare_fltk")

BUDGETS = {
    "startup_ratio_c": 1.15,
    "startup_ratio_utf8": 1.15,
    "first_frame_bus_ratio": 1.10,
    "memory_ratio": 1.20,
    "click_to_screen_ms": 2.0,
    "run_calculation_ns": 1000.0,
    "module_edit_ratio": 2.0,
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
        "bare UTF-8 without the character locale": ([BARE, "--no-locale"], UTF8_LOCALE, None),
        "vantorel UTF-8 with a bus": ([VANTOREL], UTF8_LOCALE, bus),
    }
    samples = {name: {"map": [], "frame": [], "kb": []} for name in variants}
    names = list(variants)
    for run in range(RUNS):
        # One run of each in turn, starting one further along each round.
        for name in names[run % len(names):] + names[:run % len(names)]:
            args, locale, address = variants[name]
            out = subprocess.run([probe, "1", *map(str, WHITE_POINT), *args], env=program_env(session, locale, address),
                                 capture_output=True, text=True, timeout=60, check=True).stdout
            mapped, drawn, kilobytes = out.split()
            samples[name]["map"].append(float(mapped))
            samples[name]["frame"].append(float(drawn))
            samples[name]["kb"].append(int(kilobytes))
    return samples


# ----- a key in a long line

def long_line_key_ms(session, args, title, fill, env=None, keys=LONG_LINE_KEYS, samples=3):
    """Milliseconds a typed key costs at the end of a line of a million characters:
    the time of a burst of keys, less that of the same sequence without them, per key.
    The crystal field serves a copy only once every earlier key is handled and drawn."""
    app = Program(session, args, title, env)
    try:
        fill(app)
        field, memo = (72, 64), (440, 90)

        def sequence(keys):
            session.click(app.window, *memo)
            session.key("ctrl+End")
            started = time.monotonic()
            if keys:
                session.xdotool("type", "--delay", "0", "y" * keys)
            session.click(app.window, *field)
            session.copy_with("ctrl+a", "ctrl+c")
            return time.monotonic() - started

        sequence(0)  # the line laid out once
        return statistics.median((sequence(keys) - sequence(0)) / keys * 1000 for _ in range(samples))
    finally:
        app.stop()


def long_line(session):
    line = "x" * 1_000_000

    def paste(app):
        session.set_clipboard(line)
        session.click(app.window, 440, 90)
        session.key("ctrl+v")
        session.click(app.window, 72, 64)
        wait_for(lambda: session.copy_with("ctrl+a", "ctrl+c") == "4000000  ", "the paste to be handled")

    return (long_line_key_ms(session, [VANTOREL], "Vantorel for PIC", paste),
            long_line_key_ms(session, [BARE, "--long-line"], "Bare FLTK", lambda app: None))


# ----- an edit in a full results area, with the accessibility module and without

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


def full_results_key_ms(session, bus):
    """Milliseconds a typed key costs at the end of a results area that holds
    as much text as it takes, in lines: with the module on a bus (and a client
    listening there), and without a bus."""
    line = "Generated Baud = 600.9615\n"
    text = line * ((1 << 20) // len(line) - 2048)  # the memo's limit, less what the keys add

    def fill(app):
        session.set_clipboard(text)
        session.click(app.window, 440, 90)
        session.key("ctrl+a", "ctrl+v")
        session.click(app.window, 72, 64)
        wait_for(lambda: session.copy_with("ctrl+a", "ctrl+c") == "4000000  ", "the paste to be handled")

    listener = subprocess.Popen(["/usr/bin/python3", "-c", LISTENER], env=program_env(session, None, bus),
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        if listener.stdout.readline().strip() != "listening":
            raise RuntimeError("the listener did not start")
        with_module = long_line_key_ms(session, [VANTOREL], "Vantorel for PIC", fill,
                                       program_env(session, None, bus), EDIT_KEYS, 5)
    finally:
        listener.terminate()
        listener.wait(timeout=10)
        listener.stdout.close()
    without = long_line_key_ms(session, [VANTOREL], "Vantorel for PIC", fill, program_env(session), EDIT_KEYS, 5)
    return with_module, without


# ----- click to screen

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
    times = [int(m) / 1000.0 for m in re.findall(rb"click-to-screen-us (\d+)", err)]
    if len(times) < CLICKS:
        raise RuntimeError(f"only {len(times)} of {CLICKS} clicks were logged")
    return statistics.median(times), max(times)


# ----- report

def ms(values):
    median, low, high = spread(values)
    return f"{median:.1f} ms ({low:.1f}–{high:.1f})"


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
        module_key_ms, no_module_key_ms = full_results_key_ms(session, bus)
        click_median, click_max = click_to_screen(session)
    finally:
        stop_bus(daemon)
        session.close()

    v_c, b_c = start["vantorel C"], start["bare C"]
    v_u, b_u = start["vantorel UTF-8"], start["bare UTF-8"]
    b_n, v_bus = start["bare UTF-8 without the character locale"], start["vantorel UTF-8 with a bus"]
    intervals = {
        "startup_ratio_c": ratio_of_runs(v_c["map"], b_c["map"]),
        "startup_ratio_utf8": ratio_of_runs(v_u["map"], b_u["map"]),
        "first_frame_bus_ratio": ratio_of_runs(v_bus["frame"], v_u["frame"]),
    }
    memory = (statistics.median(v_c["kb"]), statistics.median(b_c["kb"]))
    figures = {
        "run_calculation_ns": calc["BM_RunCalculation"],
        "memory_ratio": memory[0] / memory[1],
        "click_to_screen_ms": click_median,
        "module_edit_ratio": module_key_ms / no_module_key_ms,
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
        (f"Start-up to window mapped, C locale, {n}",
         f"{ms(v_c['map'])} / {ms(b_c['map'])} = {ratio_text(intervals['startup_ratio_c'])}", "<= 1.15x"),
        (f"Start-up to window mapped, {UTF8_LOCALE} (the users'), {n}",
         f"{ms(v_u['map'])} / {ms(b_u['map'])} = {ratio_text(intervals['startup_ratio_utf8'])}", "<= 1.15x"),
        (f"Start-up to first frame, C locale / {UTF8_LOCALE}", f"{ms(v_c['frame'])} / {ms(v_u['frame'])}",
         "(reported)"),
        (f"First frame with an accessibility bus / without, {UTF8_LOCALE}",
         f"{ms(v_bus['frame'])} / {ms(v_u['frame'])} = {ratio_text(intervals['first_frame_bus_ratio'])}", "<= 1.10x"),
        (f"Bare FLTK to window mapped in {UTF8_LOCALE}, with / without the character locale and input method",
         f"{ms(b_u['map'])} / {ms(b_n['map'])}", "(reported)"),
        ("Idle resident memory, C locale, median",
         f"{memory[0]:.0f} / {memory[1]:.0f} kB = {figures['memory_ratio']:.2f}x", "<= 1.20x"),
        (f"A key at the end of a line of 10^6 characters, wrapped, median of 3 x {LONG_LINE_KEYS} keys",
         f"{key_ms:.0f} ms / {bare_key_ms:.0f} ms (bare Fl_Text_Editor, same wrap)", "(reported)"),
        (f"A key at the end of a full results area (1 MiB in lines), accessibility module with a listener / no bus, "
         f"median of 5 x {EDIT_KEYS} keys",
         f"{module_key_ms:.2f} ms / {no_module_key_ms:.2f} ms = {figures['module_edit_ratio']:.2f}x", "<= 2x"),
        ("Calculate click to lines on screen, median of " + str(CLICKS),
         f"{click_median:.3f} ms (max {click_max:.3f} ms)", "< 2 ms"),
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


def edit_only():
    """Only the edit with and without the module: bench/run.sh edit."""
    session = XSession()
    daemon, bus = start_bus()
    try:
        with_module, without = full_results_key_ms(session, bus)
    finally:
        stop_bus(daemon)
        session.close()
    ratio = with_module / without
    print(f"A key at the end of a full results area: {with_module:.2f} ms with the accessibility module and a "
          f"listener, {without:.2f} ms without a bus: {ratio:.2f}x (budget 2x)")
    return 0 if ratio <= BUDGETS["module_edit_ratio"] else 1


if __name__ == "__main__":
    sys.exit(edit_only() if sys.argv[2:] == ["edit"] else main())
