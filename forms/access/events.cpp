// The toolkit's events as the bus needs them; see events.h. The one place where
// the module stands between the X server and the windows.
#include "forms/access/events.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <map>
#include <string>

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
