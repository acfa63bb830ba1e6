#!/usr/bin/python3
"""The calculator's window built of standard GTK 3 widgets, with the same
controls, labels, tab order, start values and error box: what Orca says for it is
what a blind user expects of Vantorel, and the screen reader test's expectations
were taken from it. Point the test at it to hear the standard widgets:

    VANTOREL_EXE=$PWD/gtk_reference.py dbus-run-session -- python3 -m unittest -v test_orca

The test also starts it, with another title (the first argument), as a second
program on the bus that takes the focus away from the window under test.

Its crystal field refuses letters as Vantorel's does, with the bell and a note
beside it: a popup window of the notification role, as GTK programs show such
a note (GTK's entry has no blank positions: a space stands for one, and is
taken)."""

import sys

import gi

gi.require_version("Atk", "1.0")
gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Atk, Gdk, GLib, Gtk  # noqa: E402

BAUDS = ["600", "1200", "2400", "4800", "9600", "14400", "19200", "38400", "56000", "57600", "115200"]


def figure(value):
    """Four decimals at most, trailing zeros dropped."""
    return f"{value:.4f}".rstrip("0").rstrip(".")


def labelled(text, widget, size):
    """A label above a widget that it names."""
    box = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
    label = Gtk.Label(label=text)
    label.set_mnemonic_widget(widget)
    box.pack_start(label, False, False, 0)
    if isinstance(widget, Gtk.TreeView):
        scroll = Gtk.ScrolledWindow()
        scroll.set_size_request(*size)
        scroll.add(widget)
        widget = scroll
    box.pack_start(widget, True, True, 0)
    return box


def single_choice(items):
    store = Gtk.ListStore(str)
    for item in items:
        store.append([item])
    view = Gtk.TreeView(model=store, headers_visible=False)
    view.append_column(Gtk.TreeViewColumn("", Gtk.CellRendererText(), text=0))
    view.get_selection().set_mode(Gtk.SelectionMode.BROWSE)
    view.set_cursor(Gtk.TreePath(0), None, False)
    return view


class Note(Gtk.Window):
    """The note of a refused input, below the control, for a few seconds."""

    def __init__(self):
        super().__init__(type=Gtk.WindowType.POPUP)
        self.set_type_hint(Gdk.WindowTypeHint.TOOLTIP)
        self.label = Gtk.Label()
        self.add(self.label)
        self.get_accessible().set_role(Atk.Role.NOTIFICATION)
        self.timer = 0

    def show_beside(self, widget, text):
        if self.timer:
            GLib.source_remove(self.timer)
        self.hide()
        self.label.set_text(text)
        self.get_accessible().set_name(text)
        origin = widget.get_window().get_origin()
        allocation = widget.get_allocation()
        self.move(origin.x + allocation.x, origin.y + allocation.y + allocation.height + 2)
        self.show_all()
        self.timer = GLib.timeout_add(5000, self.gone)

    def gone(self):
        self.timer = 0
        self.hide()
        return False


def chosen(view):
    model, row = view.get_selection().get_selected()
    return model[row][0]


class ReferenceWindow(Gtk.Window):
    def __init__(self, title):
        super().__init__(title=title, resizable=False)
        self.crystal = Gtk.Entry(text="4000000", max_length=9, width_chars=9)
        self.note = Note()
        self.crystal.connect("key-press-event", self.refuse_letters)
        self.baud = single_choice(BAUDS)
        self.brgh = single_choice(["0", "1"])
        calculate = Gtk.Button(label="Calculate")
        calculate.connect("clicked", self.calculate)
        self.results = Gtk.TextView(wrap_mode=Gtk.WrapMode.WORD, accepts_tab=False)
        self.results.get_accessible().set_name("Results")
        results = Gtk.ScrolledWindow()
        # Wide enough for GTK's own face to show each line on one row, as
        # Vantorel's area does: a wrapped line is read by the pointer in parts.
        results.set_size_request(260, 130)
        results.add(self.results)
        boxes = [labelled("Crystal (Hz)", self.crystal, None), labelled("Baud Rate", self.baud, (90, 40)),
                 labelled("BRGH", self.brgh, (60, 40))]
        grid = Gtk.Grid(column_spacing=8, row_spacing=8)
        for column, box in enumerate(boxes):
            grid.attach(box, column, 0, 1, 1)
        grid.attach(calculate, 0, 1, 3, 1)
        grid.attach(results, 3, 0, 1, 2)
        # Baud list, BRGH list, Calculate, crystal field, results.
        grid.set_focus_chain([boxes[1], boxes[2], calculate, boxes[0], results])
        self.add(grid)
        self.connect("destroy", Gtk.main_quit)
        self.show_all()
        self.baud.grab_focus()

    def refuse_letters(self, entry, event):
        """A typed character that is neither a digit nor a space, refused as
        it is typed: the selection it would replace stays."""
        text = event.string
        if not text or not text.isprintable() or event.state & (Gdk.ModifierType.CONTROL_MASK |
                                                                Gdk.ModifierType.MOD1_MASK):
            return False
        if all(c.isdigit() or c == " " for c in text):
            return False
        entry.error_bell()
        self.note.show_beside(entry, "Only digits fit here")
        return True

    def calculate(self, _button):
        lines = self.results.get_buffer()
        lines.set_text("")
        text = self.crystal.get_text()
        try:
            crystal = int(text)
        except ValueError:
            box = Gtk.MessageDialog(transient_for=self, modal=True, message_type=Gtk.MessageType.ERROR,
                                    buttons=Gtk.ButtonsType.OK, text=f"'{text}' is not a valid integer value.")
            box.set_title("Vantorel")
            box.run()
            box.destroy()
            return
        baud, divisor = int(chosen(self.baud)), 16 if chosen(self.brgh) == "1" else 64
        raw = crystal / (divisor * baud) - 1
        if not 0 <= raw <= 255:
            lines.set_text(" Error Genreating the baud rate\n")
            return
        register = round(raw)
        generated = crystal / (divisor * (register + 1))
        lines.set_text(f"Required  Baud = {baud}\nGenerated Baud = {figure(generated)}\n"
                       f"Error = {figure((generated - baud) / baud * 100)} %\n\nBRGH = {register}\n")


if __name__ == "__main__":
    ReferenceWindow(sys.argv[1] if len(sys.argv) > 1 else "Vantorel for PIC")
    Gtk.main()
