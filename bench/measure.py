"""Measures Vantorel against its budgets in one run and prints the figures:
the calculation beside snprintf, start-up time and idle memory beside a bare
FLTK program (medians, interleaved runs), and the click-to-screen time of
Calculate from the timing build. Exits non-zero when a budget is missed."""

import json
import os
import re
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "gui"))
from xsession import Program, XSession, wait_for  # noqa: E402

BUILD = sys.argv[1]
RUNS = int(os.environ.get("STARTUP_RUNS", "15"))
CLICKS = int(os.environ.get("CLICKS", "40"))

BUDGETS = {
    "startup_ratio": 1.15,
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


def startup(session):
    probe = os.path.join(BUILD, "bench", "startup_probe")
    programs = {"vantorel": os.path.join(BUILD, "ui", "vantorel"),
                "bare": os.path.join(BUILD, "bench", "bare_fltk")}
    samples = {name: [] for name in programs}
    # Interleaved, one run at a time, so that drift hits both alike.
    for _ in range(RUNS):
        for name, path in programs.items():
            out = session.command(probe, "1", path, timeout=60)
            milliseconds, kilobytes = out.split()
            samples[name].append((float(milliseconds), int(kilobytes)))
    return {name: (statistics.median(s[0] for s in runs), statistics.median(s[1] for s in runs))
            for name, runs in samples.items()}


def click_to_screen(session):
    app = Program(session, [os.path.join(BUILD, "ui", "vantorel")], "Vantorel for PIC")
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


def main():
    calc = calc_benchmark()
    session = XSession()
    try:
        start = startup(session)
        click_median, click_max = click_to_screen(session)
    finally:
        session.close()

    figures = {
        "run_calculation_ns": calc["BM_RunCalculation"],
        "fixed_point_ns": calc["BM_FixedPointText"],
        "snprintf_ns": calc["BM_SnprintfBaseline"],
        "arithmetic_exact_ns": calc["BM_ArithmeticExact"],
        "arithmetic_int128_ns": calc.get("BM_ArithmeticInt128", float("nan")),
        "arithmetic_x87_ns": calc.get("BM_ArithmeticX87", float("nan")),
        "startup_ms": start["vantorel"][0],
        "bare_startup_ms": start["bare"][0],
        "rss_kb": start["vantorel"][1],
        "bare_rss_kb": start["bare"][1],
        "click_to_screen_ms": click_median,
        "click_to_screen_max_ms": click_max,
    }
    figures["startup_ratio"] = figures["startup_ms"] / figures["bare_startup_ms"]
    figures["memory_ratio"] = figures["rss_kb"] / figures["bare_rss_kb"]
    figures["fixed_point_ratio"] = figures["fixed_point_ns"] / figures["snprintf_ns"]
    figures["arithmetic_int128_ratio"] = figures["arithmetic_exact_ns"] / figures["arithmetic_int128_ns"]
    figures["arithmetic_ratio"] = figures["arithmetic_exact_ns"] / figures["arithmetic_x87_ns"]

    rows = [
        ("RunCalculation", f"{figures['run_calculation_ns']:.0f} ns", "< 1000 ns"),
        ("FixedPointText / snprintf(\"%.4f\")",
         f"{figures['fixed_point_ns']:.0f} / {figures['snprintf_ns']:.0f} ns = {figures['fixed_point_ratio']:.2f}x",
         "(reported)"),
        ("CalculateBaud + 4 fixed-point numbers, portable 128-bit steps / unsigned __int128",
         f"{figures['arithmetic_exact_ns']:.0f} / {figures['arithmetic_int128_ns']:.0f} ns = "
         f"{figures['arithmetic_int128_ratio']:.2f}x", "(reported)"),
        ("CalculateBaud + 4 fixed-point numbers, exact integers / x87 long double",
         f"{figures['arithmetic_exact_ns']:.0f} / {figures['arithmetic_x87_ns']:.0f} ns = "
         f"{figures['arithmetic_ratio']:.2f}x", "(reported)"),
        ("Start-up to window mapped, median of " + str(RUNS),
         f"{figures['startup_ms']:.1f} / {figures['bare_startup_ms']:.1f} ms = {figures['startup_ratio']:.2f}x",
         "<= 1.15x"),
        ("Idle resident memory, median",
         f"{figures['rss_kb']} / {figures['bare_rss_kb']} kB = {figures['memory_ratio']:.2f}x", "<= 1.20x"),
        ("Calculate click to lines on screen, median of " + str(CLICKS),
         f"{figures['click_to_screen_ms']:.3f} ms (max {figures['click_to_screen_max_ms']:.3f} ms)", "< 2 ms"),
    ]
    print("| measure | Vantorel / baseline | budget |")
    print("|---|---|---|")
    for row in rows:
        print("| " + " | ".join(row) + " |")

    missed = [name for name, limit in BUDGETS.items()
              if (figures[name] > limit if name.endswith("ratio") else figures[name] >= limit)]
    if missed:
        print("budgets missed: " + ", ".join(missed))
        return 1
    print("all budgets held")
    return 0


if __name__ == "__main__":
    sys.exit(main())
