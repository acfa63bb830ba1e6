"""The GTK 3 reference window (tests/gui/gtk_reference.py) for the benchmarks:
  gtk_reference_bench.py window       shows it, its caret not blinking, so that
                                      its first frame can be told from the next;
  gtk_reference_bench.py calculate N  times Calculate N times with the results
                                      holding 1 MiB of text, from the handler's
                                      start to the frame painted and on the
                                      display, and prints the milliseconds of each;
  gtk_reference_bench.py paste        for each Ctrl+V pressed in the results
                                      prints the milliseconds from the key to
                                      the pasted text on screen as it stays,
                                      and to the view's idle layout done; its window sits
                                      lower right, clear of the program beside it."""

import os
import sys
import time

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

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


def paste():
    """Times each Ctrl+V the user (the benchmark's xdotool) presses in the
    results; one line per paste. The view scrolls towards the caret once, to
    where it estimates it from lines not yet measured, and stays there while its
    idle steps measure the rest (only the scroll bar moves then; the caret ends
    up below the view): the first figure is the time to the first frame of the
    text as it then stays, painted and on the display, the second to the idle
    layout done."""
    window = ReferenceWindow("GTK 3 reference")
    window.move(500, 400)
    view, display = window.results, Gdk.Display.get_default()
    buffer = view.get_buffer()
    state = {}

    def key_pressed(_view, event):
        if event.keyval in (Gdk.KEY_v, Gdk.KEY_V) and event.state & Gdk.ModifierType.CONTROL_MASK:
            state.clear()
            state.update(started=time.perf_counter(), frames=[])
        return False

    def pasted(*_):
        if "started" in state:
            state["pasted"] = True
            GLib.idle_add(laid_out, priority=GLib.PRIORITY_LOW)  # after the view's own idle steps

    def painted(_clock):
        if state.get("pasted"):
            display.sync()
            state["frames"].append((time.perf_counter(), view.get_visible_rect().y))

    def laid_out():
        if not state["frames"]:
            return True  # not painted yet
        display.sync()
        done = time.perf_counter()
        if buffer.get_char_count() != len(FULL):
            raise SystemExit(f"the paste brought {buffer.get_char_count()} characters")
        final = view.get_visible_rect().y
        shown = state["frames"][-1][0]
        for when, top in reversed(state["frames"]):
            if top != final:
                break
            shown = when
        print(f"{(shown - state['started']) * 1000:.3f} {(done - state['started']) * 1000:.3f}", flush=True)
        state.clear()
        return False

    view.connect("key-press-event", key_pressed)
    buffer.connect("paste-done", pasted)
    window.get_frame_clock().connect("after-paint", painted)
    Gtk.main()


def main():
    settings = Gtk.Settings.get_default()
    settings.set_property("gtk-cursor-blink", False)
    if sys.argv[1] == "calculate":
        calculate(int(sys.argv[2]))
        return
    if sys.argv[1] == "paste":
        paste()
        return
    ReferenceWindow("GTK 3 reference")
    Gtk.main()


if __name__ == "__main__":
    main()
