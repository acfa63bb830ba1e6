// Internal to the accessibility module: the toolkit's events as the bus needs
// them. Every key the program receives goes first to ATK's key listeners (the
// AT-SPI bridge's among them, which asks the screen reader), and a key that one
// of them takes reaches no window.
#pragma once

#include <atk/atk.h>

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
