// Test helper: a desktop panel along the bottom of the screen, as a taskbar is:
// a dock window that reserves its strip with _NET_WM_STRUT(_PARTIAL), so that
// the window manager takes it out of the work area (_NET_WORKAREA).
// Usage: x_panel HEIGHT. Runs until killed.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const int height = argc > 1 ? std::atoi(argv[1]) : 0;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr || height <= 0) {
        std::fprintf(stderr, "usage: x_panel HEIGHT (on a display)\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const int width = DisplayWidth(display, screen), bottom = DisplayHeight(display, screen);
    const Window panel = XCreateSimpleWindow(display, RootWindow(display, screen), 0, bottom - height,
                                             static_cast<unsigned>(width), static_cast<unsigned>(height), 0, 0,
                                             0x303030);
    const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(display, panel, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&dock),
                    1);
    // left, right, top, bottom; then the start and end of each strip.
    const long strut[12] = {0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, width - 1};
    XChangeProperty(display, panel, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 12);
    XChangeProperty(display, panel, XInternAtom(display, "_NET_WM_STRUT", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(strut), 4);
    // Where it asked to be: a window manager places a window of its own accord otherwise.
    XSizeHints place{};
    place.flags = USPosition | USSize | PPosition | PSize;
    place.x = 0;
    place.y = bottom - height;
    place.width = width;
    place.height = height;
    XSetWMNormalHints(display, panel, &place);
    XStoreName(display, panel, "test panel");
    XMapWindow(display, panel);
    XFlush(display);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
    }
}
