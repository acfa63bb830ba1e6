// Test helper: a clipboard manager after the freedesktop ClipboardManager
// convention. It owns the CLIPBOARD_MANAGER selection; a program that converts
// it to SAVE_TARGETS (as it exits, owning the clipboard) names the targets to
// save in the request's property (or none: then whatever TARGETS lists). The
// manager converts each text target from the clipboard's owner, takes the
// clipboard itself, serves the saved text from then on, and answers the
// request. With --multiple it converts them all in one MULTIPLE request, as
// GNOME's and Xfce's managers do. With --silent it owns CLIPBOARD_MANAGER and
// never answers, as a hung manager would. Prints "ready" once it owns the manager selection, and for
// each SAVE_TARGETS request "save TARGET,...: saved N" once it holds N bytes of
// text and owns the clipboard ("nothing saved" when it got none); runs until
// killed.
//   x_clipboard_manager [--multiple|--silent]
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

Display* display = nullptr;
Window window = 0;

Atom Intern(const char* name) { return XInternAtom(display, name, False); }

std::string Name(Atom atom) {
    char* raw = XGetAtomName(display, atom);
    std::string name = raw != nullptr ? raw : "?";
    if (raw != nullptr) XFree(raw);
    return name;
}

// A request's answers go where it asks; a requestor that has just gone is no
// reason to stop.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

void Notify(const XSelectionRequestEvent& request, Atom property) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.property = property;
    reply.xselection.time = request.time;
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
}

// Reads a whole property of our window in one piece.
bool ReadOwn(Atom property, Atom& type, std::string& data) {
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* raw = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1L << 24, True, AnyPropertyType, &type, &format, &count,
                           &after, &raw) != Success) {
        return false;
    }
    const std::size_t bytes = format == 32 ? count * sizeof(long) : count * static_cast<std::size_t>(format / 8);
    data.assign(reinterpret_cast<const char*>(raw), raw != nullptr ? bytes : 0);
    if (raw != nullptr) XFree(raw);
    return true;
}

// Converts the clipboard to target onto our window, within two seconds; other
// events meanwhile are set aside in order and handed back.
bool Convert(Atom target, std::string& data, std::vector<XEvent>& setAside) {
    const Atom property = Intern("MANAGER_SAVE");
    const Atom clipboard = Intern("CLIPBOARD");
    XConvertSelection(display, clipboard, target, property, window, CurrentTime);
    XFlush(display);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == SelectionNotify && event.xselection.selection == clipboard) {
                Atom type = None;
                return event.xselection.property != None && ReadOwn(property, type, data) &&
                       type != Intern("INCR");
            }
            setAside.push_back(event);
        }
        struct timespec pause = {0, 10'000'000};
        nanosleep(&pause, nullptr);
    }
    return false;
}

// Converts the clipboard to each target in one MULTIPLE request; the text of
// the first that the owner gave.
bool ConvertAll(const std::vector<Atom>& wanted, std::string& data, Atom& given, std::vector<XEvent>& setAside) {
    const Atom multiple = Intern("MULTIPLE"), pairsProperty = Intern("MANAGER_PAIRS");
    std::vector<long> pairs;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        pairs.push_back(static_cast<long>(wanted[i]));
        pairs.push_back(static_cast<long>(Intern(("MANAGER_SAVE_" + std::to_string(i)).c_str())));
    }
    XChangeProperty(display, window, pairsProperty, Intern("ATOM_PAIR"), 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(pairs.data()), static_cast<int>(pairs.size()));
    std::string answer;
    const auto property = pairsProperty;
    XConvertSelection(display, Intern("CLIPBOARD"), multiple, property, window, CurrentTime);
    XFlush(display);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != SelectionNotify || event.xselection.selection != Intern("CLIPBOARD")) {
                setAside.push_back(event);
                continue;
            }
            Atom type = None;
            if (event.xselection.property == None || !ReadOwn(property, type, answer)) return false;
            const auto* answered = reinterpret_cast<const long*>(answer.data());
            for (std::size_t i = 0; i + 1 < answer.size() / sizeof(long); i += 2) {
                if (answered[i + 1] == None) continue;
                if (ReadOwn(static_cast<Atom>(answered[i + 1]), type, data) && type != Intern("INCR")) {
                    given = static_cast<Atom>(answered[i]);
                    return true;
                }
            }
            return false;
        }
        struct timespec pause = {0, 10'000'000};
        nanosleep(&pause, nullptr);
    }
    return false;
}

// The targets a SAVE_TARGETS request names in its property, if any.
std::vector<Atom> NamedTargets(const XSelectionRequestEvent& request) {
    std::vector<Atom> named;
    if (request.property == None) return named;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* raw = nullptr;
    if (XGetWindowProperty(display, request.requestor, request.property, 0, 1024, False, XA_ATOM, &type, &format,
                           &count, &after, &raw) == Success &&
        raw != nullptr) {
        if (format == 32) {
            const auto* atoms = reinterpret_cast<const long*>(raw);
            for (unsigned long i = 0; i < count; ++i) named.push_back(static_cast<Atom>(atoms[i]));
        }
        XFree(raw);
    }
    return named;
}

}  // namespace

int main(int argc, char** argv) {
    const bool silent = argc > 1 && std::strcmp(argv[1], "--silent") == 0;
    const bool multiple = argc > 1 && std::strcmp(argv[1], "--multiple") == 0;
    display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    XSetErrorHandler(IgnoreErrors);
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom manager = Intern("CLIPBOARD_MANAGER"), clipboard = Intern("CLIPBOARD");
    const Atom saveTargets = Intern("SAVE_TARGETS"), targets = Intern("TARGETS");
    const Atom utf8 = Intern("UTF8_STRING");
    XSetSelectionOwner(display, manager, window, CurrentTime);
    if (XGetSelectionOwner(display, manager) != window) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    std::string saved;
    Atom savedType = None;
    std::vector<XEvent> queue;
    for (;;) {
        XEvent event;
        if (!queue.empty()) {
            event = queue.front();
            queue.erase(queue.begin());
        } else {
            XNextEvent(display, &event);
        }
        if (event.type == SelectionClear && event.xselectionclear.selection == clipboard) savedType = None;
        if (event.type != SelectionRequest) continue;
        const XSelectionRequestEvent request = event.xselectionrequest;
        const Atom property = request.property == None ? request.target : request.property;
        if (request.selection == manager) {
            if (request.target == targets) {
                const Atom offered[] = {targets, saveTargets};
                XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(offered), 2);
                Notify(request, property);
            } else if (request.target != saveTargets) {
                Notify(request, None);
            } else if (!silent) {
                std::vector<Atom> named = NamedTargets(request);
                std::string list;
                for (const Atom atom : named) list += (list.empty() ? "" : ",") + Name(atom);
                if (named.empty()) named = {utf8, XA_STRING};
                std::vector<Atom> text;
                for (const Atom wanted : {utf8, static_cast<Atom>(XA_STRING)}) {
                    for (const Atom atom : named) {
                        if (atom == wanted) text.push_back(wanted);
                    }
                }
                std::string data;
                Atom given = None;
                if (multiple && ConvertAll(text, data, given, queue)) {
                    saved = data;
                    savedType = given;
                }
                // The text as UTF-8 where the program offers it so, else Latin-1.
                for (const Atom wanted : multiple ? std::vector<Atom>{} : text) {
                    bool listed = false;
                    for (const Atom atom : named) listed = listed || atom == wanted;
                    std::string data;
                    if (listed && Convert(wanted, data, queue)) {
                        saved = data;
                        savedType = wanted;
                        break;
                    }
                }
                if (savedType != None) XSetSelectionOwner(display, clipboard, window, CurrentTime);
                std::printf("save %s: ", list.empty() ? "(all)" : list.c_str());
                if (savedType != None) {
                    std::printf("saved %zu\n", saved.size());
                } else {
                    std::printf("nothing saved\n");
                }
                std::fflush(stdout);
                Notify(request, savedType != None ? property : None);
            }
        } else if (request.selection == clipboard && savedType != None) {
            if (request.target == targets) {
                const Atom offered[] = {targets, savedType};
                XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(offered), 2);
                Notify(request, property);
            } else if (request.target == utf8 || request.target == XA_STRING) {
                XChangeProperty(display, request.requestor, property, savedType, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(saved.data()), static_cast<int>(saved.size()));
                Notify(request, property);
            } else {
                Notify(request, None);
            }
        } else {
            Notify(request, None);
        }
        XFlush(display);
    }
}
