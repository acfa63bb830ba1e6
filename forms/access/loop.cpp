// GLib's main context inside every wait of the program, and the key listeners
// and focus events before the toolkit's handling of each event; see loop.h.
#include "forms/access/loop.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <glib.h>
#include <poll.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "forms/toolkit/toolkit.h"

namespace forms::access::loop {

namespace {

// GLib's sources as the toolkit watches them.
struct Watch {
    std::vector<GPollFD> polls;
    std::vector<std::pair<int, gushort>> watched;  // descriptor and the conditions watched
};

Watch& TheWatch() {
    static Watch watch;
    return watch;
}

void Nothing(FL_SOCKET, void*) {}
void NothingLater(void*) {}

// GLib runs what became ready, a bounded number of iterations.
void DispatchGlib() {
    GMainContext* context = g_main_context_default();
    for (int i = 0; i < 64 && g_main_context_iteration(context, FALSE); ++i) {
    }
}

// What the bus asked to run from the loop, and whether the wait was told not
// to block for it.
struct Soon {
    std::vector<std::function<void()>> code;
    bool woken = false;
};

Soon& TheSoon() {
    static Soon soon;
    return soon;
}

// Before every wait of the toolkit (its main loop's, a menu's, a box's), as a
// check of the toolkit: GLib runs what became ready (a descriptor that woke the
// last wait, a time-out), its file descriptors join the toolkit's watch, and
// its next time-out becomes one of the toolkit's. The iteration that tells them
// is finished here, dispatching whatever is ready already; what that dispatch
// adds (a source, a reply read in with another message) is asked for again,
// since the wait is told only what the last query said.
void ServeGlibBeforeWait(void*) {
    DispatchGlib();
    Watch& watch = TheWatch();
    GMainContext* context = g_main_context_default();
    if (!g_main_context_acquire(context)) return;
    gint timeout = -1;
    for (int round = 0; round < 64; ++round) {
        gint priority = 0;
        g_main_context_prepare(context, &priority);
        watch.polls.resize(std::max<std::size_t>(watch.polls.size(), 8));
        for (;;) {
            const gint needed = g_main_context_query(context, priority, &timeout, watch.polls.data(),
                                                     static_cast<gint>(watch.polls.size()));
            const bool fits = static_cast<std::size_t>(needed) <= watch.polls.size();
            watch.polls.resize(static_cast<std::size_t>(needed));
            if (fits) break;
        }
        for (GPollFD& poll : watch.polls) poll.revents = 0;
        if (!g_main_context_check(context, priority, watch.polls.data(), static_cast<gint>(watch.polls.size()))) {
            break;
        }
        g_main_context_dispatch(context);
        timeout = 0;  // should the rounds run out, the wait only looks
    }
    g_main_context_release(context);
    // A descriptor's conditions change too (writable is watched only while
    // output waits), so the watch follows both.
    std::vector<std::pair<int, gushort>> wanted;
    for (const GPollFD& poll : watch.polls) wanted.emplace_back(poll.fd, poll.events);
    if (wanted != watch.watched) {
        for (const auto& [fd, unused] : watch.watched) Fl::remove_fd(fd);
        for (const GPollFD& poll : watch.polls) {
            int when = 0;
            if (poll.events & G_IO_IN) when |= FL_READ;
            if (poll.events & G_IO_OUT) when |= FL_WRITE;
            if (poll.events & (G_IO_PRI | G_IO_ERR | G_IO_HUP)) when |= FL_EXCEPT;
            Fl::add_fd(poll.fd, when, Nothing);
        }
        watch.watched = wanted;
    }
    Fl::remove_timeout(NothingLater);
    // Code the bus asked for runs from the main loop without waiting for an
    // event first; a nested loop (a menu's) is woken once for it, not again
    // and again until it ends.
    Soon& soon = TheSoon();
    if (!soon.code.empty() && !soon.woken) {
        soon.woken = true;
        timeout = 0;
    }
    if (timeout >= 0) Fl::add_timeout(timeout / 1000.0, NothingLater);
}

// As a click of the mouse runs: what it raises reaches the application object
// before the loop waits again.
void RunWhatIsDue() {
    std::vector<std::function<void()>> due;
    due.swap(TheSoon().code);
    TheSoon().woken = false;
    for (const auto& code : due) toolkit::Guarded(code);
}

}  // namespace

void ServeGlib() {
    static bool serving = false;
    if (serving) return;
    serving = true;
    Fl::add_check(ServeGlibBeforeWait);
}

void WaitForEvents() {
    if (TheSoon().code.empty()) Fl::wait();
    else Fl::check();
    RunWhatIsDue();
}

void WaitForInput(int descriptor, int milliseconds) {
    GMainContext* context = g_main_context_default();
    if (!g_main_context_acquire(context)) {
        pollfd input{descriptor, POLLIN, 0};
        poll(&input, 1, milliseconds);
        return;
    }
    DispatchGlib();
    gint priority = 0, timeout = -1;
    const bool ready = g_main_context_prepare(context, &priority);
    std::vector<GPollFD> polls(8);
    for (;;) {
        const gint needed =
            g_main_context_query(context, priority, &timeout, polls.data(), static_cast<gint>(polls.size()));
        const bool fits = static_cast<std::size_t>(needed) <= polls.size();
        polls.resize(static_cast<std::size_t>(needed));
        if (fits) break;
    }
    const gint sources = static_cast<gint>(polls.size());
    polls.push_back(GPollFD{descriptor, G_IO_IN, 0});
    int wait = milliseconds;
    if (ready) wait = 0;
    else if (timeout >= 0 && timeout < wait) wait = timeout;
    g_poll(polls.data(), static_cast<guint>(polls.size()), wait);
    if (g_main_context_check(context, priority, polls.data(), sources)) g_main_context_dispatch(context);
    g_main_context_release(context);
}

void RunSoon(std::function<void()> code) { TheSoon().code.push_back(std::move(code)); }

}  // namespace forms::access::loop

namespace forms::access::events {

namespace {

struct KeyListener {
    AtkKeySnoopFunc listener;
    gpointer data;
};

// What the focus events told of one top-level window, as GDK keeps it: the
// keyboard is in the window (or one of its children), or it follows the
// pointer into the window. A grab (a menu's, a window manager's key binding)
// moves neither.
struct Focus {
    bool window = false;
    bool pointer = false;
};

struct Hooks {
    std::map<guint, KeyListener> keyListeners;
    guint nextId = 1;
    Fl_Event_Dispatch previous = nullptr;
    std::map<Window, Focus> focus;
    std::function<void()> focusChanged;
};

Hooks& TheHooks() {
    static Hooks hooks;
    return hooks;
}

// The key as the screen reader knows it, from the X event itself: the X keysym
// (the toolkit's own key codes fold the keypad's keys into digits), and as its
// text what the key types when that is visible, else the keysym's name, as
// GTK gives it ("a", "Tab", "KP_Enter", "Control_L", "space").
bool TakenByListeners(const XKeyEvent& x) {
    Hooks& hooks = TheHooks();
    XKeyEvent copy = x;
    char typed[16] = {};
    KeySym keysym = NoSymbol;
    const int length = XLookupString(&copy, typed, sizeof typed - 1, &keysym, nullptr);
    std::string text(typed, length > 0 ? static_cast<std::size_t>(length) : 0);
    const gunichar first = text.empty() ? 0 : g_utf8_get_char_validated(text.c_str(), static_cast<gssize>(text.size()));
    if (first == 0 || first == static_cast<gunichar>(-1) || first == static_cast<gunichar>(-2) ||
        !g_unichar_isgraph(first)) {
        const char* name = keysym != NoSymbol ? XKeysymToString(keysym) : nullptr;
        text = name != nullptr ? name : "";
    }
    AtkKeyEventStruct event{};
    event.type = x.type == KeyPress ? ATK_KEY_EVENT_PRESS : ATK_KEY_EVENT_RELEASE;
    event.state = x.state;
    event.keyval = static_cast<guint>(keysym);
    event.length = static_cast<gint>(text.size());
    event.string = text.data();
    event.keycode = static_cast<guint16>(x.keycode);
    event.timestamp = static_cast<guint32>(x.time);
    // Every listener hears the key; a listener may remove itself meanwhile.
    bool taken = false;
    const auto listeners = hooks.keyListeners;
    for (const auto& [id, key] : listeners) taken = key.listener(&event, key.data) != 0 || taken;
    return taken;
}

void NoteFocusChange(const XFocusChangeEvent& change) {
    const bool in = change.type == FocusIn;
    if (change.mode == NotifyGrab || change.mode == NotifyUngrab) return;
    Focus& focus = TheHooks().focus[change.window];
    switch (change.detail) {
        case NotifyAncestor:
        case NotifyVirtual:
        case NotifyNonlinear:
        case NotifyNonlinearVirtual:
            focus.window = in;
            break;
        case NotifyPointer:
            focus.pointer = in;
            break;
        default:  // within the window, or the focus as a whole (PointerRoot, None)
            break;
    }
}

int Dispatch(int event, Fl_Window* window) {
    Hooks& hooks = TheHooks();
    if ((event == FL_KEYDOWN || event == FL_KEYUP) && !hooks.keyListeners.empty() && fl_xevent != nullptr &&
        (fl_xevent->type == KeyPress || fl_xevent->type == KeyRelease) && TakenByListeners(fl_xevent->xkey)) {
        return 1;
    }
    const bool focusEvent = (event == FL_FOCUS || event == FL_UNFOCUS) && fl_xevent != nullptr &&
                            (fl_xevent->type == FocusIn || fl_xevent->type == FocusOut);
    if (focusEvent) NoteFocusChange(fl_xevent->xfocus);
    const int handled = hooks.previous != nullptr ? hooks.previous(event, window) : Fl::handle_(event, window);
    // Told after the toolkit has moved its own focus for the event.
    if (focusEvent && hooks.focusChanged) hooks.focusChanged();
    return handled;
}

}  // namespace

guint AddKeyListener(AtkKeySnoopFunc listener, gpointer data) {
    Hooks& hooks = TheHooks();
    if (listener == nullptr) return 0;
    const guint id = hooks.nextId++;
    hooks.keyListeners[id] = {listener, data};
    return id;
}

void RemoveKeyListener(guint id) { TheHooks().keyListeners.erase(id); }

void Intercept(std::function<void()> focusChanged) {
    Hooks& hooks = TheHooks();
    hooks.focusChanged = std::move(focusChanged);
    if (Fl::event_dispatch() != Dispatch) {
        hooks.previous = Fl::event_dispatch();
        Fl::event_dispatch(Dispatch);
    }
    // The focus events that came before are asked for once, of the server.
    Window keyboard = None;
    int revert = 0;
    XGetInputFocus(fl_display, &keyboard, &revert);
    if (keyboard == PointerRoot) {
        if (Fl_Widget* focused = Fl::focus()) {
            if (Fl_Window* window = focused->top_window(); window != nullptr && window->shown()) {
                hooks.focus[fl_xid(window)].pointer = true;
            }
        }
    } else if (Fl_Window* window = keyboard != None ? fl_find(keyboard) : nullptr) {
        Fl_Window* top = window->top_window();
        if (top != nullptr && top->shown()) hooks.focus[fl_xid(top)].window = true;
    }
}

bool KeyboardInFocusedWindow() {
    static Window last = None;  // its X window: the toolkit's window may be gone
    if (Fl_Widget* focused = Fl::focus()) {
        Fl_Window* window = focused->top_window();
        if (window != nullptr && window->shown()) last = fl_xid(window);
    }
    const auto found = TheHooks().focus.find(last);
    return found != TheHooks().focus.end() && (found->second.window || found->second.pointer);
}

}  // namespace forms::access::events
