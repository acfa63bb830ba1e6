// The X input method, opened by us rather than by the toolkit; see input_method.h.
//
// FLTK 1.3.8 and 1.3.11 open the input method inside fl_open_display: XOpenIM
// reads the locale's Compose table (some 10 ms in a UTF-8 locale) and the toolkit
// then builds a font set for preedit (XCreateFontSet, as long again), all before
// the first frame. XOpenIM also waits without a limit for the server XMODIFIERS
// names (@im=NAME): one that registered and never answers, or a stopped one,
// keeps the window from ever appearing. The toolkit tries again, as blindly, on
// every EnterNotify while it has no input method, and on the DestroyNotify of
// any window it does not know while it has an input context.
//
// So the toolkit is given locale modifiers that name a server nobody registers:
// each XOpenIM of its own fails at once, and its input method (its static
// fl_xim_im) stays unset, which keeps it from building contexts or font sets of
// its own. The program opens the input method itself when a text control first
// has the keyboard (after the first frame) or a key arrives; a named server must
// first answer a selection request within a short limit, else it is passed over
// for this run with one line on standard error and Xlib's own input method (dead
// keys and the Compose key) serves instead. The context, with no preedit or
// status area of ours (the server draws its own), needs no font set. It reaches
// the toolkit through fl_xim_ic, through which the toolkit filters every event
// and looks up every key, and which it clears whenever it tries to open an input
// method: it is handed over again before every event. DestroyNotify of windows
// the toolkit does not know stops here, after Xlib has seen it (a server's window
// that closes tells Xlib the server is gone; then Xlib's own input method takes
// over at the next key).
#include "forms/input_method.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <string>

// The toolkit's input context: exported, not declared in its headers.
extern XIC fl_xim_ic;

namespace forms::native {

namespace {

using Clock = std::chrono::steady_clock;

// How long a named input-method server may take to answer: a live one answers
// in a millisecond or two even on a loaded machine.
constexpr auto kAnswerLimit = std::chrono::milliseconds(500);

// What the toolkit's own attempts to open an input method are made with.
constexpr char kNobodysServer[] = "@im=vantorel-opens-its-own";
// Xlib's own input method: the Compose table, no server.
constexpr char kXlibsOwn[] = "@im=none";

struct State {
    std::string program;
    std::string userModifiers;  // as XMODIFIERS gave them
    XIM im = nullptr;
    XIC ic = nullptr;
    Window focusWindow = None;
    bool wanted = false;  // a text control has had the keyboard
    bool drawn = false;   // the first frame is on the screen
    bool tried = false;   // opened, or found unusable, for this run
    void (*warning)(const char*, ...) = nullptr;  // the toolkit's, while it opens the display
};

State& The() {
    static State state;
    return state;
}

void Quiet(const char*, ...) {}

// The server the modifiers name, if any: "" for none, Xlib's own, or the default.
std::string ServerName(const std::string& modifiers) {
    const std::size_t at = modifiers.find("@im=");
    if (at == std::string::npos) return "";
    const std::size_t start = at + 4, end = modifiers.find('@', start);
    const std::string name = modifiers.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return name == "none" || name == "local" ? "" : name;
}

enum class Server { Answers, NotRunning, Silent };

// Asks the server's selection owner for its locales, as Xlib's first step does,
// and waits for the answer within the limit, taking only that one event.
Server AskServer(Display* display, const std::string& name) {
    const Atom selection = XInternAtom(display, ("@server=" + name).c_str(), False);
    if (XGetSelectionOwner(display, selection) == None) return Server::NotRunning;
    const Atom locales = XInternAtom(display, "LOCALES", False);
    const Window probe = XCreateSimpleWindow(display, RootWindow(display, fl_screen), -10, -10, 1, 1, 0, 0, 0);
    XConvertSelection(display, selection, locales, locales, probe, CurrentTime);
    XFlush(display);
    const auto deadline = Clock::now() + kAnswerLimit;
    bool answered = false;
    for (;;) {
        XEvent event;
        if (XCheckTypedWindowEvent(display, probe, SelectionNotify, &event)) {
            answered = true;
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) break;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left));
    }
    XDestroyWindow(display, probe);
    return answered ? Server::Answers : Server::Silent;
}

void Forget() {
    State& state = The();
    state.im = nullptr;
    state.ic = nullptr;
    state.focusWindow = None;
    state.tried = false;  // Xlib's own input method is opened at the next key
    fl_xim_ic = nullptr;
}

// Xlib calls these when a server goes away; the input method and its context are
// then no longer usable, and Xlib frees them itself.
void InputMethodGone(XIM, XPointer, XPointer) { Forget(); }

XIM OpenWith(Display* display, const char* modifiers) {
    XSetLocaleModifiers(modifiers);
    XIM im = XOpenIM(display, nullptr, nullptr, nullptr);
    XSetLocaleModifiers(kNobodysServer);
    return im;
}

bool SupportsRootStyle(XIM im) {
    XIMStyles* styles = nullptr;
    bool found = false;
    if (XGetIMValues(im, XNQueryInputStyle, &styles, nullptr) == nullptr && styles != nullptr) {
        for (unsigned short i = 0; i < styles->count_styles; ++i) {
            found = found || styles->supported_styles[i] == (XIMPreeditNothing | XIMStatusNothing);
        }
    }
    if (styles != nullptr) XFree(styles);
    return found;
}

void Open() {
    State& state = The();
    Fl_Window* window = Fl::first_window();
    if (state.tried || fl_display == nullptr || window == nullptr || !window->shown()) return;
    state.tried = true;
    Display* display = fl_display;
    const Window xid = fl_xid(window);
    const std::string server = ServerName(state.userModifiers);
    XIM im = nullptr;
    if (server.empty()) {
        im = OpenWith(display, state.userModifiers.c_str());
    } else {
        const Server answer = AskServer(display, server);
        if (answer == Server::Silent) {
            std::fprintf(stderr, "%s: passing over the input method \"%s\", which does not answer\n",
                         state.program.c_str(), server.c_str());
        }
        if (answer == Server::Answers) im = OpenWith(display, state.userModifiers.c_str());
    }
    if (im == nullptr || !SupportsRootStyle(im)) {
        if (im != nullptr) XCloseIM(im);
        im = OpenWith(display, kXlibsOwn);
    }
    if (im == nullptr) return;
    XIMCallback gone{nullptr, InputMethodGone};
    XSetIMValues(im, XNDestroyCallback, &gone, nullptr);
    XIC ic = XCreateIC(im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, xid, XNFocusWindow,
                       xid, nullptr);
    if (ic == nullptr) {
        XCloseIM(im);
        return;
    }
    // The events the input method needs beside the toolkit's own.
    long filtered = 0;
    XWindowAttributes attributes;
    if (XGetICValues(ic, XNFilterEvents, &filtered, nullptr) == nullptr && filtered != 0 &&
        XGetWindowAttributes(display, xid, &attributes)) {
        XSelectInput(display, xid, attributes.your_event_mask | filtered);
    }
    XSetICFocus(ic);
    state.im = im;
    state.ic = ic;
    state.focusWindow = xid;
    fl_xim_ic = ic;
}

int KeepInputContext(void* raw, void*) {
    State& state = The();
    XEvent& event = *static_cast<XEvent*>(raw);
    if (event.type == KeyPress && !state.tried) Open();
    fl_xim_ic = state.ic;
    if (state.ic == nullptr) return 0;
    if (event.type == DestroyNotify && fl_find(event.xany.window) == nullptr) {
        XFilterEvent(&event, None);
        return 1;
    }
    if (event.type == FocusIn && event.xany.window != state.focusWindow && fl_find(event.xany.window) != nullptr) {
        state.focusWindow = event.xany.window;
        XSetICValues(state.ic, XNFocusWindow, state.focusWindow, nullptr);
    }
    return 0;
}

}  // namespace

void HoldBackToolkitInputMethod(const std::string& program) {
    State& state = The();
    state.program = program;
    const char* modifiers = XSetLocaleModifiers(nullptr);
    state.userModifiers = modifiers != nullptr ? modifiers : "";
    XSetLocaleModifiers(kNobodysServer);
    // The toolkit says once that its XOpenIM failed: that is meant here.
    state.warning = Fl::warning;
    Fl::warning = Quiet;
}

void TakeOverInputMethod() {
    State& state = The();
    if (state.warning != nullptr) Fl::warning = state.warning;
    Fl::add_system_handler(KeepInputContext, nullptr);
}

void WantInputMethod() {
    State& state = The();
    state.wanted = true;
    if (state.drawn) Open();
}

void FirstFrameDrawn() {
    State& state = The();
    state.drawn = true;
    if (state.wanted) Open();
}

}  // namespace forms::native
