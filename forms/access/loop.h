// Internal to the accessibility module: GLib's main context, which the AT-SPI
// bridge needs, run inside the toolkit's event loop, and the toolkit's key events
// handed to ATK's key listeners first. The one place where the module touches
// the toolkit.
#pragma once

#include <atk/atk.h>

#include <functional>

// Its own namespace: the program exports its symbols to the module, and has an
// access::WaitForEvents of its own.
namespace forms::access::loop {

/// Waits for the next event of either loop and dispatches what is ready.
void WaitForEvents();
/// Runs code from the toolkit's loop, once the current bus call has returned.
void RunSoon(std::function<void()> code);
/// While on, GLib is served from every wait of the toolkit, also in a loop of
/// the toolkit's own (its popup menu's), where WaitForEvents is not called.
void ServeInEveryWait(bool on);

}  // namespace forms::access::loop

// Every key the program receives goes first to ATK's key listeners (the AT-SPI
// bridge's among them, which asks the screen reader), and a key that one of
// them takes reaches no window.
namespace forms::access::events {

/// ATK's key listeners (AtkUtilClass's add_key_event_listener and remove_key_event_listener).
guint AddKeyListener(AtkKeySnoopFunc listener, gpointer data);
void RemoveKeyListener(guint id);

/// Puts the key listeners before the toolkit's handling of every event.
void Intercept();
/// Whether the X server gives the keyboard to the window of the toolkit's
/// focused widget, or with none to the window that had it last. The toolkit
/// moves its focus at once, the server a little later, and a window manager may
/// take the keyboard and give it back.
bool KeyboardInFocusedWindow();

}  // namespace forms::access::events
