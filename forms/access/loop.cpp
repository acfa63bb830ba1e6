// GLib's main context inside the toolkit's loop, and the key listeners before
// the toolkit's handling of each key; see loop.h.
#include "forms/access/loop.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <glib.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "forms/toolkit.h"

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

// Before the toolkit waits: GLib's file descriptors join its watch, and GLib's
// next time-out becomes one of its time-outs. The iteration that tells them is
// finished here, dispatching whatever is ready already; what that dispatch adds
// (a source, a reply read in with another message) is asked for again, since
// the wait is told only what the last query said.
void PrepareGlib() {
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
    if (timeout >= 0) Fl::add_timeout(timeout / 1000.0, NothingLater);
}

// After it: GLib runs what became ready, a bounded number of iterations.
void DispatchGlib() {
    GMainContext* context = g_main_context_default();
    for (int i = 0; i < 64 && g_main_context_iteration(context, FALSE); ++i) {
    }
}

// What the bus asked to run from the loop.
std::vector<std::function<void()>>& Soon() {
    static std::vector<std::function<void()>> soon;
    return soon;
}

// As a click of the mouse runs: what it raises reaches the application object
// before the loop waits again.
void RunWhatIsDue() {
    std::vector<std::function<void()>> due;
    due.swap(Soon());
    for (const auto& code : due) toolkit::Guarded(code);
}

}  // namespace

// Code the bus asked for while GLib was prepared runs without waiting for an
// event first: the toolkit's wait (or a timer within it) would hold it, and
// what it raises, until some event arrived.
void WaitForEvents() {
    // What became ready since the last dispatch (a reply read in along with
    // another message, a source added meanwhile) runs first: no descriptor would
    // wake the wait for it. A bridge started after the window's first frame,
    // with no more events coming, would otherwise not answer the registry.
    DispatchGlib();
    PrepareGlib();
    if (Soon().empty()) Fl::wait();
    else Fl::check();
    DispatchGlib();
    RunWhatIsDue();
}

void RunSoon(std::function<void()> code) { Soon().push_back(std::move(code)); }

namespace {

// Before each wait: what is ready runs, and the wait watches GLib's sources.
void Serve(void*) {
    DispatchGlib();
    PrepareGlib();
}

}  // namespace

void ServeInEveryWait(bool on) {
    Fl::remove_check(Serve);
    if (on) Fl::add_check(Serve);
}

}  // namespace forms::access::loop

namespace forms::access::events {

namespace {

struct KeyListener {
    AtkKeySnoopFunc listener;
    gpointer data;
};

struct Hooks {
    std::map<guint, KeyListener> keyListeners;
    guint nextId = 1;
    Fl_Event_Dispatch previous = nullptr;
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

int Dispatch(int event, Fl_Window* window) {
    Hooks& hooks = TheHooks();
    if ((event == FL_KEYDOWN || event == FL_KEYUP) && !hooks.keyListeners.empty() && fl_xevent != nullptr &&
        (fl_xevent->type == KeyPress || fl_xevent->type == KeyRelease) && TakenByListeners(fl_xevent->xkey)) {
        return 1;
    }
    return hooks.previous != nullptr ? hooks.previous(event, window) : Fl::handle_(event, window);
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

void Intercept() {
    Hooks& hooks = TheHooks();
    if (Fl::event_dispatch() != Dispatch) {
        hooks.previous = Fl::event_dispatch();
        Fl::event_dispatch(Dispatch);
    }
}

bool KeyboardInFocusedWindow() {
    static Window last = None;  // its X window: the toolkit's window may be gone
    if (Fl_Widget* focused = Fl::focus()) {
        Fl_Window* window = focused->top_window();
        if (window != nullptr && window->shown()) last = fl_xid(window);
    }
    if (last == None || fl_display == nullptr) return false;
    Window keyboard = None;
    int revert = 0;
    XGetInputFocus(fl_display, &keyboard, &revert);
    // With the focus following the pointer, the toolkit's own view is all there is.
    return keyboard == PointerRoot ? Fl::focus() != nullptr : keyboard == last;
}

}  // namespace forms::access::events
