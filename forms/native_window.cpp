// How the class library's top-level windows meet the window manager: the X11
// hints of a dialog, the keyboard focus and the place on screen; see native_window.h.
#include "forms/native_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>

namespace forms {

namespace native {

namespace {

// Window-manager hints of a dialog: its window type, and a frame with a title and
// close button but no minimise or maximise.
void MarkAsDialog(Display* display, Window xid) {
    const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const Atom dialog = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(display, xid, type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&dialog), 1);
    constexpr long kFunctions = 1L << 0, kDecorations = 1L << 1;
    constexpr long kFuncMove = 1L << 2, kFuncClose = 1L << 5;
    constexpr long kDecorBorder = 1L << 1, kDecorTitle = 1L << 3, kDecorMenu = 1L << 4;
    const long motif[5] = {kFunctions | kDecorations, kFuncMove | kFuncClose,
                           kDecorBorder | kDecorTitle | kDecorMenu, 0, 0};
    const Atom motifHints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, xid, motifHints, motifHints, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(motif), 5);
}

}  // namespace

void ShowWindow(Fl_Window& window, bool dialog) {
    if (!dialog || window.shown()) {
        window.show();
        return;
    }
    // The toolkit creates and maps the window in one call, so the hints can only
    // follow the map request. Holding the server meanwhile keeps the window
    // manager from reading the window's properties until they are all set.
    fl_open_display();
    XGrabServer(fl_display);
    window.show();
    if (const Window xid = fl_xid(&window)) MarkAsDialog(fl_display, xid);
    XUngrabServer(fl_display);
    XFlush(fl_display);
}

void FocusWindow(Fl_Window& window) {
    const Window xid = window.shown() ? fl_xid(&window) : 0;
    if (xid == 0) return;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(fl_display, xid, &attributes) && attributes.map_state == IsViewable) {
        XSetInputFocus(fl_display, xid, RevertToParent, CurrentTime);
    }
}

void ScreenOrigin(Fl_Window& window, int& x, int& y) {
    // The toolkit keeps the place from configure events, which a manager that
    // reparents the window sends in its frame's coordinates, without the
    // synthetic one in root coordinates, and not at all when it moves the frame.
    const Window xid = window.shown() ? fl_xid(&window) : 0;
    Window child = 0;
    if (xid != 0) XTranslateCoordinates(fl_display, xid, RootWindow(fl_display, fl_screen), 0, 0, &x, &y, &child);
}

}  // namespace native

}  // namespace forms
