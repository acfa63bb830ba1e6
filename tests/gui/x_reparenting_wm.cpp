// Test helper: a window manager that frames each top-level window the way
// Xwayland's manager under weston does: it reparents the window into a frame,
// places it inside the frame with a plain (parent-relative) configure, and never
// sends the synthetic configure event in root coordinates that ICCCM asks for,
// neither then nor when the frame moves. A client that takes its place from the
// configure events it gets believes it sits at its offset inside the frame.
//
// Each window lands where it asked to be (the frame goes round it), so a client
// that knows its real place finds it where it put it. For each framed window it
// prints "framed <window> <frame>"; moving the frame (as a drag does) moves the
// window without a word to it. Runs until killed.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <map>

namespace {

constexpr int kLeft = 38, kTop = 59, kRight = 38, kBottom = 38;  // weston's frame with its shadow

std::map<Window, Window> frames;  // client -> frame

void Frame(Display* display, Window client) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, client, &attributes)) return;
    const Window frame = XCreateSimpleWindow(
        display, DefaultRootWindow(display), attributes.x - kLeft, attributes.y - kTop,
        static_cast<unsigned>(attributes.width + kLeft + kRight),
        static_cast<unsigned>(attributes.height + kTop + kBottom), 0, 0, 0x808080);
    XSelectInput(display, frame, SubstructureRedirectMask | SubstructureNotifyMask);
    XAddToSaveSet(display, client);
    XReparentWindow(display, client, frame, 0, 0);
    XMoveWindow(display, client, kLeft, kTop);  // a real configure: x and y relative to the frame
    XMapWindow(display, client);
    XMapWindow(display, frame);
    frames[client] = frame;
    std::printf("framed %lu %lu\n", client, frame);
    std::fflush(stdout);
}

void Configure(Display* display, const XConfigureRequestEvent& request) {
    const auto framed = frames.find(request.window);
    if (framed == frames.end()) {
        XWindowChanges changes{request.x, request.y, request.width, request.height, request.border_width,
                               request.above, request.detail};
        XConfigureWindow(display, request.window, static_cast<unsigned>(request.value_mask), &changes);
        return;
    }
    // A framed window's place is the frame's; its size its own. No synthetic
    // configure follows.
    XWindowAttributes frame;
    XGetWindowAttributes(display, framed->second, &frame);
    int x = frame.x + kLeft, y = frame.y + kTop, width = 0, height = 0;
    XWindowAttributes client;
    XGetWindowAttributes(display, request.window, &client);
    width = request.value_mask & CWWidth ? request.width : client.width;
    height = request.value_mask & CWHeight ? request.height : client.height;
    if (request.value_mask & CWX) x = request.x;
    if (request.value_mask & CWY) y = request.y;
    XMoveResizeWindow(display, framed->second, x - kLeft, y - kTop, static_cast<unsigned>(width + kLeft + kRight),
                      static_cast<unsigned>(height + kTop + kBottom));
    XResizeWindow(display, request.window, static_cast<unsigned>(width), static_cast<unsigned>(height));
}

// A window that is withdrawn goes back to the root, where it was on screen;
// one that is destroyed leaves its frame empty.
void Unframe(Display* display, Window client, bool withdrawn) {
    const auto framed = frames.find(client);
    if (framed == frames.end()) return;
    if (withdrawn) {
        XWindowAttributes frame;
        if (XGetWindowAttributes(display, framed->second, &frame)) {
            XReparentWindow(display, client, DefaultRootWindow(display), frame.x + kLeft, frame.y + kTop);
        }
    }
    XDestroyWindow(display, framed->second);
    frames.erase(framed);
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }  // windows may go at any time

}  // namespace

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(IgnoreErrors);
    XSelectInput(display, DefaultRootWindow(display), SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
            case MapRequest:
                if (frames.count(event.xmaprequest.window)) XMapWindow(display, event.xmaprequest.window);
                else Frame(display, event.xmaprequest.window);
                break;
            case ConfigureRequest:
                Configure(display, event.xconfigurerequest);
                break;
            case UnmapNotify:
                if (event.xunmap.event != DefaultRootWindow(display)) Unframe(display, event.xunmap.window, true);
                break;
            case DestroyNotify:
                Unframe(display, event.xdestroywindow.window, false);
                break;
            default:
                break;
        }
    }
}
