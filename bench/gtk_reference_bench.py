"""The GTK 3 reference window (tests/gui/gtk_reference.py) for the benchmarks:
  gtk_reference_bench.py window       shows it, its caret not blinking, so that
                                      its first frame can be told from the next;
  gtk_reference_bench.py calculate N  times Calculate N times with the results
                                      holding 1 MiB of text, from the handler's
                                      start to the frame painted and on the
                                      display, and prints the milliseconds of each."""

import os
import sys
import time

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "gui"))
from gtk_reference import ReferenceWindow  # noqa: E402

LINE = "Required  Baud = 9600 Generated Baud = 9615.3846 Error = 0.1603 %\n"
FULL = (LINE * (2 ** 20 // len(LINE) + 1))[:2 ** 20]  # the results area's limit in Vantorel


def settle():
    while Gtk.events_pending():
        Gtk.main_iteration()


def calculate(rounds):
    window = ReferenceWindow("GTK 3 reference")
    settle()
    clock = window.get_frame_clock()
    painted = []
    clock.connect("after-paint", lambda _clock: painted.append(True))
    for _ in range(rounds):
        window.results.get_buffer().set_text(FULL)
        settle()  # laid out, in the text view's idle steps
        time.sleep(0.2)
        settle()
        painted.clear()
        started = time.perf_counter()
        window.calculate(None)
        while not painted:
            Gtk.main_iteration()
        Gdk.Display.get_default().sync()
        print(f"{(time.perf_counter() - started) * 1000:.3f}", flush=True)


def main():
    settings = Gtk.Settings.get_default()
    settings.set_property("gtk-cursor-blink", False)
    if sys.argv[1] == "calculate":
        calculate(int(sys.argv[2]))
        return
    ReferenceWindow("GTK 3 reference")
    Gtk.main()


if __name__ == "__main__":
    main()
