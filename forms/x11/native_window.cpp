// How the class library's top-level windows meet the window manager: the X11
// hints of a dialog, the keyboard focus, the place on screen and the room in
// the work area; see native_window.h.
#include "forms/x11/native_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include "forms/rules/scaling.h"
#include "forms/x11/x_reply.h"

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

// What a window manager adds around a window, on each side.
struct Frame {
    int left = 0, right = 0, top = 0, bottom = 0;
};

// The toolkit maps a framed top-level window at least this far from the screen's
// left and top edges, taking them for the least frame there could be.
constexpr int kToolkitLeft = 1, kToolkitTop = 20;

TRect WorkArea(int x, int y) {
    int left = 0, top = 0, width = 0, height = 0;
    Fl::screen_work_area(left, top, width, height, x, y);
    return {left, top, width, height};
}

bool ManagerRunning(Display* display) {
    XWindowAttributes root;
    return XGetWindowAttributes(display, RootWindow(display, fl_screen), &root) &&
           (root.all_event_masks & SubstructureRedirectMask) != 0;
}

bool ManagerSupports(Display* display, const char* name) {
    const Atom wanted = XInternAtom(display, name, False);
    const auto supported = GetProperty(display, RootWindow(display, fl_screen),
                                       XInternAtom(display, "_NET_SUPPORTED", False), 0, 4096, XA_ATOM);
    if (!supported) return false;
    const std::vector<long> atoms = supported->Longs();
    return std::find(atoms.begin(), atoms.end(), static_cast<long>(wanted)) != atoms.end();
}

// The frame a dialog gets, asked of the manager (_NET_REQUEST_FRAME_EXTENTS) on
// a window that is never mapped; a usual frame where it cannot tell, none
// without a manager. Asked once.
Frame DialogFrame() {
    static std::optional<Frame> known;
    if (known) return *known;
    Display* display = fl_display;
    if (!ManagerRunning(display)) return *(known = Frame{});
    known = Frame{Scaled(4), Scaled(4), Scaled(28), Scaled(4)};
    if (!ManagerSupports(display, "_NET_REQUEST_FRAME_EXTENTS")) return *known;
    const Window root = RootWindow(display, fl_screen);
    const Window probe = XCreateSimpleWindow(display, root, 0, 0, 100, 100, 0, 0, 0);
    MarkAsDialog(display, probe);
    XSelectInput(display, probe, PropertyChangeMask);
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = probe;
    request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(display);
    // A quarter of a second at most, taking only the probe's events.
    XEvent event;
    WaitForEvent(display, probe, PropertyNotify, event, toolkit::Clock::now() + std::chrono::milliseconds(250),
                 [extents](const XEvent& e) { return e.xproperty.atom == extents; }, std::chrono::milliseconds(10));
    const auto sides = GetProperty(display, probe, extents, 0, 4, XA_CARDINAL);
    if (sides && sides->format == 32 && sides->count == 4) {
        const std::vector<long> side = sides->Longs();
        known = Frame{static_cast<int>(side[0]), static_cast<int>(side[1]), static_cast<int>(side[2]),
                      static_cast<int>(side[3])};
    }
    XDestroyWindow(display, probe);
    return *known;
}

// More than any frame takes: a window that fits with it needs no question asked.
Frame AmpleFrame() { return {Scaled(32), Scaled(32), Scaled(64), Scaled(32)}; }

TRect Room(const TRect& area, int x, int y, const Frame& frame) {
    int screenX = 0, screenY = 0, screenW = 0, screenH = 0;
    Fl::screen_xywh(screenX, screenY, screenW, screenH, x, y);
    const int left = std::max(0, screenX + kToolkitLeft - area.Left);
    const int top = std::max(0, screenY + kToolkitTop - area.Top);
    return {area.Left + left, area.Top + top, area.Width - left - frame.left - frame.right,
            area.Height - top - frame.top - frame.bottom};
}

}  // namespace

TRect RoomForWindow(int x, int y, int width, int height) {
    const TRect area = WorkArea(x, y);
    const TRect ample = Room(area, x, y, AmpleFrame());
    if (width <= ample.Width && height <= ample.Height) return ample;
    return Room(area, x, y, DialogFrame());
}

void PlaceInWorkArea(Fl_Window& window) {
    const TRect area = WorkArea(window.x(), window.y());
    const auto fits = [&](const Frame& frame) {
        return window.x() >= area.Left && window.y() >= area.Top &&
               window.x() + frame.left + window.w() + frame.right <= area.Left + area.Width &&
               window.y() + frame.top + window.h() + frame.bottom <= area.Top + area.Height;
    };
    if (fits(AmpleFrame())) return;
    // Where the manager puts the frame's corner at the place asked for, as most do.
    const Frame frame = DialogFrame();
    const int right = area.Left + area.Width - frame.left - frame.right - window.w();
    const int bottom = area.Top + area.Height - frame.top - frame.bottom - window.h();
    window.position(std::max(area.Left, std::min(window.x(), right)), std::max(area.Top, std::min(window.y(), bottom)));
}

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
