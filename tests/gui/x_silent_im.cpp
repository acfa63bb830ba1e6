// Test peer: an input-method server that registers as X input-method servers do
// (it owns the selection @server=NAME and lists it in the root window's
// XIM_SERVERS) and then never answers a request, as one that hangs or was
// stopped. Says "ready" once registered; runs until it is killed.
// Usage: x_silent_im NAME
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s NAME\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    const Window window = XCreateSimpleWindow(display, root, -10, -10, 1, 1, 0, 0, 0);
    const Atom server = XInternAtom(display, (std::string("@server=") + argv[1]).c_str(), False);
    XSetSelectionOwner(display, server, window, CurrentTime);
    if (XGetSelectionOwner(display, server) != window) {
        std::fprintf(stderr, "cannot own the selection\n");
        return 1;
    }
    XChangeProperty(display, root, XInternAtom(display, "XIM_SERVERS", False), XA_ATOM, 32, PropModePrepend,
                    reinterpret_cast<const unsigned char*>(&server), 1);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);  // a SelectionRequest among them, never answered
    }
}
