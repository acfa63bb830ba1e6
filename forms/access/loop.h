// Internal to the accessibility module: GLib's main context, which the AT-SPI
// bridge needs, run inside every wait of the program (the module hooks it into
// the class library's loop), and the toolkit's key events handed to ATK's key
// listeners first, its focus events followed. The one place where the module
// touches the toolkit.
#pragma once

#include <atk/atk.h>

#include <functional>

// Its own namespace: the program exports its symbols to the module.
namespace forms::access::loop {

/// From now on GLib's sources are served in every wait of the toolkit's own
/// (its main loop's, a menu's).
void ServeGlib();
/// The main loop's wait, as the class library's loop is hooked: the next event
/// of either loop, and then the code the bus asked for.
void WaitForEvents();
/// Waits up to milliseconds for input on descriptor, GLib served meanwhile; the
/// class library's waits on other programs come here once hooked.
void WaitForInput(int descriptor, int milliseconds);
/// Runs code from the toolkit's loop, once the current bus call has returned.
void RunSoon(std::function<void()> code);

}  // namespace forms::access::loop

// Every key the program receives goes first to ATK's key listeners (the AT-SPI
// bridge's among them, which asks the screen reader), and a key that one of
// them takes reaches no window.
namespace forms::access::events {

/// ATK's key listeners (AtkUtilClass's add_key_event_listener and remove_key_event_listener).
guint AddKeyListener(AtkKeySnoopFunc listener, gpointer data);
void RemoveKeyListener(guint id);

/// Puts the key listeners before the toolkit's handling of every event, and
/// follows the focus events of the program's windows, telling focusChanged
/// after each (in every loop, a menu's too).
void Intercept(std::function<void()> focusChanged);
/// Whether the keyboard is in the window of the toolkit's focused widget, or
/// with none in the window that had it last, as the focus events told (the
/// toolkit moves its focus at once, the server a little later, and a window
/// manager may take the keyboard and give it back). No question to the server.
bool KeyboardInFocusedWindow();

}  // namespace forms::access::events
