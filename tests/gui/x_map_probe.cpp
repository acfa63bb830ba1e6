// Test helper: stands in for a window manager just long enough to see what a real
// one sees. It takes the redirection of map requests on the root window, and for
// each top-level window that asks to be mapped prints, as one line, the hints the
// window carries at that moment; then maps the window as asked. Runs until killed.
//   <id> type=<atoms> motif=<functions>,<decorations> size=<min w>x<h>-<max w>x<h> icons=<w>x<h>,...
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The values of a property of 32-bit items, as Xlib hands them over: longs.
std::vector<long> Property(Display* display, Window window, const char* name, Atom type, long length) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, length, False, type, &actual,
                           &format, &count, &after, &data) == Success && data != nullptr) {
        const auto* items = reinterpret_cast<const long*>(data);
        values.assign(items, items + count);
        XFree(data);
    }
    return values;
}

std::string WindowTypes(Display* display, Window window) {
    std::string types;
    for (long atom : Property(display, window, "_NET_WM_WINDOW_TYPE", XA_ATOM, 16)) {
        char* name = XGetAtomName(display, static_cast<Atom>(atom));
        // Appended piece by piece: GCC 12 misreads "," + std::string at -O3 (-Wrestrict).
        if (!types.empty()) types += ',';
        types += name ? name : "?";
        if (name) XFree(name);
    }
    return types.empty() ? "none" : types;
}

std::string MotifHints(Display* display, Window window) {
    const std::vector<long> values = Property(display, window, "_MOTIF_WM_HINTS", AnyPropertyType, 5);
    return values.size() >= 3 ? std::to_string(values[1]) + "," + std::to_string(values[2]) : "none";
}

std::string SizeHints(Display* display, Window window) {
    XSizeHints hints{};
    long supplied = 0;
    if (!XGetWMNormalHints(display, window, &hints, &supplied)) return "none";
    auto pair = [](bool set, int w, int h) { return set ? std::to_string(w) + "x" + std::to_string(h) : "?"; };
    return pair(hints.flags & PMinSize, hints.min_width, hints.min_height) + "-" +
           pair(hints.flags & PMaxSize, hints.max_width, hints.max_height);
}

std::string IconSizes(Display* display, Window window) {
    const std::vector<long> values = Property(display, window, "_NET_WM_ICON", XA_CARDINAL, 1L << 20);
    std::string sizes;
    for (std::size_t i = 0; i + 1 < values.size();) {
        const long w = values[i], h = values[i + 1];
        if (w <= 0 || h <= 0) break;
        if (!sizes.empty()) sizes += ',';
        sizes += std::to_string(w) + "x" + std::to_string(h);
        i += 2 + static_cast<std::size_t>(w * h);
    }
    return sizes.empty() ? "none" : sizes;
}

}  // namespace

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ConfigureRequest) {
            const XConfigureRequestEvent& request = event.xconfigurerequest;
            XWindowChanges changes{request.x, request.y, request.width, request.height, request.border_width,
                                   request.above, request.detail};
            XConfigureWindow(display, request.window, static_cast<unsigned>(request.value_mask), &changes);
        } else if (event.type == MapRequest) {
            const Window window = event.xmaprequest.window;
            std::printf("%lu type=%s motif=%s size=%s icons=%s\n", window, WindowTypes(display, window).c_str(),
                        MotifHints(display, window).c_str(), SizeHints(display, window).c_str(),
                        IconSizes(display, window).c_str());
            std::fflush(stdout);
            XMapWindow(display, window);
        }
    }
}
