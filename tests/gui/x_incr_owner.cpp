// Test helper: owns the clipboard or the primary selection with the bytes of a
// file and serves them the way the ICCCM describes for large data: a selection
// larger than one chunk goes by INCR, one chunk for each deletion of the
// property, then a zero-length chunk. With --stall it stops answering after the
// first chunk, as a hung owner would; with --drip it sends every selection by
// INCR one byte a chunk, each half a second after the last, as a slow owner
// would; with --steady MS it sends its usual pieces, each MS milliseconds after
// the last was taken, as an honest owner on a slow machine (or one that passes
// on what another program sends it, as Xwayland's does) would; with --late MS
// it answers each request for text MS milliseconds after it came, one at a
// time, as an owner on a busy or slow machine may, and passes over those that
// come while it sends one in pieces, as xclip does. Prints "ready"
// once it owns the selection, "incr" as each incremental transfer starts, "done"
// when it has sent the empty piece that ends it, and "gone" when its
// requestor's window goes before the end (the requestor gave up); runs until
// killed.
//   x_incr_owner clipboard|primary FILE [--stall|--drip|--steady MS|--late MS]
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

constexpr std::size_t kChunk = 65536;
constexpr auto kDripPause = std::chrono::milliseconds(500);

struct Transfer {
    Window requestor = 0;
    Atom property = None;
    Atom type = None;
    std::size_t sent = 0;
    bool active = false;
};

// A write to a requestor that has just gone is no reason to stop.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

void Notify(Display* display, const XSelectionRequestEvent& request, Atom property) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.property = property;
    reply.xselection.time = request.time;
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
}

// Prints what has happened once the server has it: a test that goes on at the
// line (and may end this helper) finds the requests it tells of made.
void Said(Display* display, const char* what) {
    XSync(display, False);
    std::printf("%s\n", what);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s clipboard|primary FILE [--stall|--drip|--steady MS|--late MS]\n", argv[0]);
        return 2;
    }
    std::ifstream file(argv[2], std::ios::binary);
    file.seekg(0, std::ios::end);
    std::string data(static_cast<std::size_t>(std::max<std::streamoff>(0, file.tellg())), '\0');
    file.seekg(0);
    file.read(data.data(), static_cast<std::streamsize>(data.size()));
    const bool stall = argc > 3 && std::strcmp(argv[3], "--stall") == 0;
    const bool drip = argc > 3 && std::strcmp(argv[3], "--drip") == 0;
    const bool steady = argc > 4 && std::strcmp(argv[3], "--steady") == 0;
    const bool late = argc > 4 && std::strcmp(argv[3], "--late") == 0;
    const auto pause = drip ? kDripPause : steady ? std::chrono::milliseconds(std::atoi(argv[4])) : std::chrono::milliseconds(0);
    const auto answerAfter = late ? std::chrono::milliseconds(std::atoi(argv[4])) : std::chrono::milliseconds(0);
    const std::size_t chunk = drip ? 1 : kChunk;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    XSetErrorHandler(IgnoreErrors);
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom selection = std::strcmp(argv[1], "primary") == 0 ? XA_PRIMARY : XInternAtom(display, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom targets = XInternAtom(display, "TARGETS", False);
    const Atom incr = XInternAtom(display, "INCR", False);
    XSetSelectionOwner(display, selection, window, CurrentTime);
    if (XGetSelectionOwner(display, selection) != window) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    Transfer transfer;
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == SelectionRequest) {
            const XSelectionRequestEvent& request = event.xselectionrequest;
            const Atom property = request.property == None ? request.target : request.property;
            if (request.target == targets) {
                const Atom offered[] = {utf8, XA_STRING, targets};
                XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(offered), 3);
                Notify(display, request, property);
            } else if (request.target != utf8 && request.target != XA_STRING) {
                Notify(display, request, None);
            } else if (late && transfer.active) {
                // Passed over while a transfer goes on in pieces, as xclip does.
            } else {
                std::this_thread::sleep_for(answerAfter);
                if (!drip && data.size() <= kChunk) {
                    XChangeProperty(display, request.requestor, property, request.target, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
                    Notify(display, request, property);
                } else {
                    // Announce the size, then wait for the requestor to delete the property.
                    XSelectInput(display, request.requestor, PropertyChangeMask | StructureNotifyMask);
                    const long size = static_cast<long>(data.size());
                    XChangeProperty(display, request.requestor, property, incr, 32, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(&size), 1);
                    transfer = {request.requestor, property, request.target, 0, true};
                    Notify(display, request, property);
                    Said(display, "incr");
                }
            }
            XFlush(display);
        } else if (event.type == PropertyNotify && transfer.active && event.xproperty.window == transfer.requestor &&
                   event.xproperty.atom == transfer.property && event.xproperty.state == PropertyDelete) {
            if (stall && transfer.sent > 0) continue;
            std::this_thread::sleep_for(pause);
            const std::size_t count = std::min(chunk, data.size() - transfer.sent);
            XChangeProperty(display, transfer.requestor, transfer.property, transfer.type, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(data.data() + transfer.sent),
                            static_cast<int>(count));
            transfer.sent += count;
            if (count == 0) {
                transfer.active = false;
                XSelectInput(display, transfer.requestor, NoEventMask);
                Said(display, "done");
            }
            XFlush(display);
        } else if (event.type == DestroyNotify && transfer.active && event.xdestroywindow.window == transfer.requestor) {
            transfer.active = false;
            std::printf("gone\n");
            std::fflush(stdout);
        } else if (event.type == SelectionClear) {
            return 0;
        }
    }
}
