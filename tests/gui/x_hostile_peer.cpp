// Test helper: another program on the desktop that makes the mistakes careless
// or hostile clients make, and prints in one line what the program under test
// answered.
//   x_hostile_peer ask clipboard|primary|SELECTION TARGET [--no-property|--vanish|--slow MS]
//       Asks for the selection as TARGET. Prints "refused", "no answer" or
//       "property=NAME type=NAME text=BYTES" (atoms by name, integers in
//       decimal, each separated by a comma); with --vanish it destroys its
//       window right after asking, as a killed requestor does, and prints "gone".
//       With --slow it takes an answer in pieces only MS milliseconds after it
//       came, as a requestor that is slow to go on does (weston's window manager
//       waits for its next event), keeping the owner busy meanwhile: prints
//       "incr" when the answer comes and "took BYTES" once the last piece is in.
//   x_hostile_peer owner SELECTION
//       Prints "owned" while a program owns the selection, else "none".
//   x_hostile_peer drag WINDOW X Y vanished|exists [TEXT]
//       An XDND drag of TEXT over WINDOW at the screen point X,Y. A vanished
//       source names a window that no longer exists and prints "sent"; one that
//       exists prints the status it got ("status accept=N action=NAME"), drops
//       when accepted, serves TEXT and prints "finished" once it is told so.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(5);

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

std::string AtomName(Display* display, Atom atom) {
    if (atom == None) return "None";
    char* name = XGetAtomName(display, atom);
    std::string text = name != nullptr ? name : "?";
    if (name != nullptr) XFree(name);
    return text;
}

// The next event that passes the test, or false after the patience is spent.
template <class Wanted>
bool Next(Display* display, XEvent& event, Wanted wanted) {
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
        while (XPending(display) > 0) {
            XNextEvent(display, &event);
            if (wanted(event)) return true;
        }
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, 50);
    }
    return false;
}

// Takes an answer in pieces (INCR) that came as property on the window, after
// the pause.
int TakeSlowly(Display* display, Window window, Atom property, std::chrono::milliseconds pause) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, window, property, 0, 1, False, AnyPropertyType, &type, &format, &count, &after, &data);
    if (data != nullptr) XFree(data);
    if (type != XInternAtom(display, "INCR", False)) {
        std::printf("not in pieces\n");
        return 0;
    }
    std::printf("incr\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(pause);
    XDeleteProperty(display, window, property);  // asks for the first piece
    XFlush(display);
    for (std::size_t took = 0;;) {
        XEvent event;
        if (!Next(display, event, [&](const XEvent& e) {
                return e.type == PropertyNotify && e.xproperty.atom == property && e.xproperty.state == PropertyNewValue;
            })) {
            std::printf("no answer\n");
            return 0;
        }
        XGetWindowProperty(display, window, property, 0, 1 << 22, True, AnyPropertyType, &type, &format, &count,
                           &after, &data);
        if (data != nullptr) XFree(data);
        XFlush(display);
        if (count == 0) {
            std::printf("took %zu\n", took);
            return 0;
        }
        took += count * static_cast<std::size_t>(format / 8);
    }
}

int Ask(Display* display, const char* which, const char* targetName, const char* how, const char* howLong) {
    const Atom selection = std::strcmp(which, "primary") == 0     ? XA_PRIMARY
                           : std::strcmp(which, "clipboard") == 0 ? XInternAtom(display, "CLIPBOARD", False)
                                                                  : XInternAtom(display, which, False);
    const Atom target = XInternAtom(display, targetName, False);
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const bool noProperty = how != nullptr && std::strcmp(how, "--no-property") == 0;
    const bool vanish = how != nullptr && std::strcmp(how, "--vanish") == 0;
    const bool slow = how != nullptr && std::strcmp(how, "--slow") == 0 && howLong != nullptr;
    const Atom property = noProperty ? None : XInternAtom(display, "HOSTILE_PEER", False);
    if (slow) XSelectInput(display, window, PropertyChangeMask);
    XConvertSelection(display, selection, target, property, window, CurrentTime);
    if (vanish) {
        XDestroyWindow(display, window);
        XSync(display, False);
        std::printf("gone\n");
        return 0;
    }
    XFlush(display);
    XEvent event;
    if (!Next(display, event, [](const XEvent& e) { return e.type == SelectionNotify; })) {
        std::printf("no answer\n");
        return 0;
    }
    if (event.xselection.property == None) {
        std::printf("refused\n");
        return 0;
    }
    if (slow) return TakeSlowly(display, window, property, std::chrono::milliseconds(std::atoi(howLong)));
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, window, event.xselection.property, 0, 1 << 20, True, AnyPropertyType, &type, &format,
                       &count, &after, &data);
    std::string text;
    if (data != nullptr && format == 8) text.assign(reinterpret_cast<const char*>(data), count);
    if (data != nullptr && format == 32 && type == XA_INTEGER) {
        for (unsigned long i = 0; i < count; ++i) {
            text += (i > 0 ? "," : "") + std::to_string(reinterpret_cast<const long*>(data)[i]);
        }
    } else if (data != nullptr && format == 32) {
        for (unsigned long i = 0; i < count; ++i) {
            text += (i > 0 ? "," : "") + AtomName(display, reinterpret_cast<const Atom*>(data)[i]);
        }
    }
    if (data != nullptr) XFree(data);
    std::printf("property=%s type=%s text=%s\n", AtomName(display, event.xselection.property).c_str(),
                AtomName(display, type).c_str(), text.c_str());
    return 0;
}

void Send(Display* display, Window to, Atom message, long d0, long d1, long d2, long d3, long d4) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = to;
    event.xclient.message_type = message;
    event.xclient.format = 32;
    const long data[] = {d0, d1, d2, d3, d4};
    for (int i = 0; i < 5; ++i) event.xclient.data.l[i] = data[i];
    XSendEvent(display, to, False, NoEventMask, &event);
    XFlush(display);
}

int Drag(Display* display, Window target, int x, int y, bool vanished, const std::string& text) {
    const auto atom = [display](const char* name) { return XInternAtom(display, name, False); };
    const Atom utf8 = atom("UTF8_STRING"), plain = atom("text/plain;charset=utf-8");
    const Window source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    constexpr long kVersion = 5;
    if (vanished) {
        // A type list on the window that the target must read, then no window.
        const Atom types[] = {utf8, plain, XA_STRING, atom("text/plain")};
        XChangeProperty(display, source, atom("XdndTypeList"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(types), 4);
        XDestroyWindow(display, source);
        XSync(display, False);
        Send(display, target, atom("XdndEnter"), static_cast<long>(source), kVersion << 24 | 1, 0, 0, 0);
        Send(display, target, atom("XdndPosition"), static_cast<long>(source), 0, (long{x} << 16) | y, CurrentTime,
             static_cast<long>(atom("XdndActionCopy")));
        Send(display, target, atom("XdndDrop"), static_cast<long>(source), 0, CurrentTime, 0, 0);
        XSync(display, False);
        std::printf("sent\n");
        return 0;
    }
    XSetSelectionOwner(display, atom("XdndSelection"), source, CurrentTime);
    Send(display, target, atom("XdndEnter"), static_cast<long>(source), kVersion << 24, static_cast<long>(utf8),
         static_cast<long>(plain), 0);
    Send(display, target, atom("XdndPosition"), static_cast<long>(source), 0, (long{x} << 16) | y, CurrentTime,
         static_cast<long>(atom("XdndActionCopy")));
    XEvent event;
    const Atom status = atom("XdndStatus"), finished = atom("XdndFinished");
    const auto message = [](Atom type) {
        return [type](const XEvent& e) { return e.type == ClientMessage && e.xclient.message_type == type; };
    };
    if (!Next(display, event, message(status))) {
        std::printf("no status\n");
        return 0;
    }
    const bool accepted = (event.xclient.data.l[1] & 1) != 0;
    std::printf("status accept=%d action=%s\n", accepted ? 1 : 0,
                AtomName(display, static_cast<Atom>(event.xclient.data.l[4])).c_str());
    if (!accepted) {
        Send(display, target, atom("XdndLeave"), static_cast<long>(source), 0, 0, 0, 0);
        return 0;
    }
    Send(display, target, atom("XdndDrop"), static_cast<long>(source), 0, CurrentTime, 0, 0);
    const bool done = Next(display, event, [&](const XEvent& e) {
        if (e.type == SelectionRequest) {
            const XSelectionRequestEvent& request = e.xselectionrequest;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.time = request.time;
            reply.xselection.property = None;
            if (request.target == utf8 || request.target == plain) {
                XChangeProperty(display, request.requestor, request.property, request.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
                reply.xselection.property = request.property;
            }
            XSendEvent(display, request.requestor, False, NoEventMask, &reply);
            XFlush(display);
            return false;
        }
        return message(finished)(e);
    });
    std::printf(done ? "finished\n" : "not finished\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    // Mistakes are the point: the server's complaints about them are not ours to show.
    XSetErrorHandler(IgnoreErrors);
    int result = 2;
    if (argc >= 4 && std::strcmp(argv[1], "ask") == 0) {
        result = Ask(display, argv[2], argv[3], argc > 4 ? argv[4] : nullptr, argc > 5 ? argv[5] : nullptr);
    } else if (argc == 3 && std::strcmp(argv[1], "owner") == 0) {
        std::printf(XGetSelectionOwner(display, XInternAtom(display, argv[2], False)) != None ? "owned\n" : "none\n");
        result = 0;
    } else if (argc >= 6 && std::strcmp(argv[1], "drag") == 0) {
        result = Drag(display, static_cast<Window>(std::strtoul(argv[2], nullptr, 0)), std::atoi(argv[3]),
                      std::atoi(argv[4]), std::strcmp(argv[5], "vanished") == 0, argc > 6 ? argv[6] : "");
    } else {
        std::fprintf(stderr, "usage: see the comment at the top of %s\n", __FILE__);
    }
    std::fflush(stdout);
    XCloseDisplay(display);
    return result;
}
